// The streamed builder's keys and frames and the dense builder's frame counts and samples.
#include "Modules/Animation/Bindings/StreamedClipBuilder.h"

#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace kinetra;
using kinetra::memory::ChainedAllocator;

namespace StreamedClipBuilderTestsDetail
{
// The lowest finite float, not minus infinity. The builder gives it to a curve's leading key, so
// that a value is defined before the first authored time.
constexpr float kLowestTime = -std::numeric_limits<float>::max();
// The time of the closing frame. No finite key time can reach it.
constexpr float kEndOfStream = std::numeric_limits<float>::infinity();

// Pushes the keys straight into m_Curve in the order given, without sorting, so callers must list
// them by ascending time. Tests that need particular slopes set them on the returned curve.
AnimationCurve KeyedCurve(std::vector<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (auto [time, value] : keys)
    {
        AnimationCurve::Key key(time, value);
        curve.m_Curve.push_back(key);
    }
    return curve;
}

// Copies the bits rather than converting the number, so 0x7F800000 becomes infinity and not a
// large integer. memcpy does this without breaking the aliasing rules.
float WordAsFloat(uint32_t word)
{
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}

// One decoded frame, reduced to its time and the curve indices of its keys. The coefficients are
// skipped.
struct StreamFrame
{
    float time;
    std::vector<int32_t> curves;
};

// Decodes the word stream: a frame is a time word, a key count word and then five words per key,
// the first being the curve index. A frame with two keys therefore takes 2 + 2 * 5 = 12 words.
std::vector<StreamFrame> ReadFrames(const StreamedClip& clip)
{
    std::vector<StreamFrame> frames;
    const uint32_t* words = clip.data.Get();
    // A frame needs both header words. The closing frame has a count of 0, so it consumes just
    // those two and ends the loop exactly at m_DataCount.
    for (uint32_t at = 0; at + 2 <= clip.m_DataCount;)
    {
        StreamFrame frame{WordAsFloat(words[at]), {}};
        const uint32_t keys = words[at + 1];
        at += 2;
        for (uint32_t k = 0; k < keys; ++k, at += 5)
            frame.curves.push_back(int32_t(words[at]));
        frames.push_back(frame);
    }
    return frames;
}
} // namespace StreamedClipBuilderTestsDetail

using namespace StreamedClipBuilderTestsDetail;

// A curve yields one builder key per authored key, plus a leading one unless its first key already
// sits at the lowest time. Coefficients run from the cubic term down to the constant, so a held
// value of 5 reads {0, 0, 0, 5}.
TEST(StreamedClipBuilder, AddsLeadingSegmentAndTrailingKeysPerCurve)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> keys;
        std::vector<StreamedBuilderKey> expected;
    };
    const Case cases[] = {
        {"one key holds its value before and after it", {{2, 5}}, {{kLowestTime, 0, {0, 0, 0, 5}}, {2, 0, {0, 0, 0, 5}}}},
        {"a first key at the lowest time needs no leading key", {{kLowestTime, 3}}, {{kLowestTime, 0, {0, 0, 0, 3}}}},
        {"a flat segment is constant",
         {{0, 1}, {1, 1}},
         {{kLowestTime, 0, {0, 0, 0, 1}}, {0, 0, {0, 0, 0, 1}}, {1, 0, {0, 0, 0, 1}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamedClipBuilder* builder = StreamedClipBuilder::Create(1, 4);
        builder->AddFloatCurve(0, KeyedCurve(c.keys));
        const auto& keys = builder->GetKeys();
        // Stops the test on a size mismatch, since the loop below indexes the expected keys by the
        // builder's count.
        ASSERT_EQ(keys.size(), c.expected.size());
        for (size_t i = 0; i < keys.size(); ++i)
        {
            EXPECT_EQ(keys[i].time, c.expected[i].time);
            EXPECT_EQ(keys[i].curveIndex, c.expected[i].curveIndex);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(keys[i].coefficients[k], c.expected[i].coefficients[k]);
        }
        StreamedClipBuilder::Destroy(builder);
    }
}

// The ends and slopes chosen here give the cubic 0.5u² + u: it is 0 at u = 0 with slope 1, and 4
// at u = 2 with slope 3. Unequal slopes make a swap of the in and out slopes visible.
TEST(StreamedClipBuilder, SegmentKeysHoldTheCurvesCubic)
{
    AnimationCurve curve = KeyedCurve({{0, 0}, {2, 4}});
    curve.m_Curve[0].outSlope = 1;
    curve.m_Curve[1].inSlope = 3;
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(1, 3);
    builder->AddFloatCurve(0, curve);
    // Key 0 is the leading key at the lowest time, so the segment between the two authored keys is
    // key 1.
    const StreamedBuilderKey& segment = builder->GetKeys()[1];
    // The segment starts at time 0, so u serves both as the offset into the segment and as the
    // curve time given to Evaluate.
    for (float u : {0.0f, 0.5f, 1.25f, 2.0f})
    {
        const float* k = segment.coefficients;
        EXPECT_NEAR(((k[0] * u + k[1]) * u + k[2]) * u + k[3], curve.Evaluate(u), 1e-5f);
    }
    StreamedClipBuilder::Destroy(builder);
}

// Keys with equal times share a frame. Curves 0 and 2 give three keys each and curve 1 gives two,
// so eight keys fall into four frames, followed by the closing one.
TEST(StreamedClipBuilder, WritesOneFramePerTimeInCurveOrderEndingWithInfinity)
{
    ChainedAllocator allocator(kMemTest);
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(3, 16);
    // Added out of curve order: the frames still list the curves in ascending index.
    builder->AddFloatCurve(2, KeyedCurve({{0, 1}, {1, 2}}));
    builder->AddFloatCurve(0, KeyedCurve({{0, 5}, {1, 6}}));
    // Its time lies strictly between the other curves' keys, so it must get a frame of its own
    // that lists no other curve.
    builder->AddFloatCurve(1, KeyedCurve({{0.5f, 7}}));
    StreamedClip clip;
    builder->Build(clip, allocator);
    // The clip is read after the builder is gone, so its data must not depend on the builder's
    // memory.
    StreamedClipBuilder::Destroy(builder);

    const std::vector<StreamFrame> frames = ReadFrames(clip);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].time, kLowestTime);
    EXPECT_EQ(frames[0].curves, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(frames[1].time, 0.0f);
    EXPECT_EQ(frames[1].curves, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(frames[2].time, 0.5f);
    EXPECT_EQ(frames[2].curves, (std::vector<int32_t>{1}));
    EXPECT_EQ(frames[3].time, 1.0f);
    EXPECT_EQ(frames[3].curves, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(frames[4].time, kEndOfStream);
    EXPECT_TRUE(frames[4].curves.empty());
    EXPECT_EQ(clip.curveCount, 3u);
    EXPECT_TRUE(IsStreamedClipWellFormed(clip));
}

// With no curves there is not even a frame at the lowest time. The stream still needs its
// terminator, which is two words long.
TEST(StreamedClipBuilder, WritesOnlyTheClosingFrameWhenEmpty)
{
    ChainedAllocator allocator(kMemTest);
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(0, 0);
    StreamedClip clip;
    builder->Build(clip, allocator);
    StreamedClipBuilder::Destroy(builder);
    ASSERT_EQ(clip.m_DataCount, 2u);
    // Compares the raw word: 0x7F800000 is the bit pattern of single-precision positive infinity,
    // the same value as kEndOfStream.
    EXPECT_EQ(clip.data.Get()[0], 0x7F800000u);
    EXPECT_EQ(clip.data.Get()[1], 0u);
}

// A reference curve gets no extra leading key. Its first time, 0.25, is replaced by the lowest
// time, so three inputs remain three keys, with the integer values stored as floats in the
// constant term.
TEST(StreamedClipBuilder, ReferenceCurvesStartAtTheLowestTimeWithTheirValues)
{
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(1, 3);
    const float times[] = {0.25f, 1, 2};
    const int32_t values[] = {0, 1, 2};
    builder->AddReferenceCurve(0, times, values, 3);
    const auto& keys = builder->GetKeys();
    ASSERT_EQ(keys.size(), 3u);
    const float expectedTimes[] = {kLowestTime, 1, 2};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(keys[i].time, expectedTimes[i]);
        EXPECT_EQ(keys[i].coefficients[3], float(values[i]));
        EXPECT_EQ(keys[i].coefficients[0], 0.0f);
    }
    StreamedClipBuilder::Destroy(builder);
}

// An infinite slope marks a stepped segment. If just one component stepped while the others kept
// interpolating, the quaternion in between would mix two rotations, so all four must hold the
// first key's value.
TEST(StreamedClipBuilder, StepsEveryRotationComponentWhenOneIsStepped)
{
    AnimationCurveQuaternion curve;
    AnimationCurveQuaternion::Key a(0, Quaternionf(0, 0, 0, 1));
    AnimationCurveQuaternion::Key b(1, Quaternionf(1, 0, 0, 0));
    // Only the second component is stepped. The other three have finite slopes and must still come
    // out constant.
    a.outSlope = Quaternionf(0, std::numeric_limits<float>::infinity(), 0, 0);
    curve.m_Curve.push_back(a);
    curve.m_Curve.push_back(b);
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(4, 12);
    builder->AddQuaternionCurve(0, curve);
    const auto& keys = builder->GetKeys();
    // Four components, each with a leading, a segment and a trailing key.
    ASSERT_EQ(keys.size(), 12u);
    for (int c = 0; c < 4; ++c)
    {
        // Keys are grouped by time and then by component: 0 to 3 are the leading keys and 4 to 7
        // the segments.
        const StreamedBuilderKey& segment = keys[4 + c];
        EXPECT_EQ(segment.curveIndex, c);
        EXPECT_EQ(segment.coefficients[0], 0.0f);
        EXPECT_EQ(segment.coefficients[1], 0.0f);
        EXPECT_EQ(segment.coefficients[2], 0.0f);
        EXPECT_EQ(segment.coefficients[3], a.value[c]);
    }
    StreamedClipBuilder::Destroy(builder);
}

TEST(DenseClipBuilder, CountsFramesOfTheSpanWithAtLeastTwo)
{
    struct Case
    {
        float begin, end, rate;
        int32_t frames;
    };
    // The first three results equal the whole part of the span in frames plus two: 30 + 2, 12 + 2
    // and 0 + 2. A reversed range counts as an empty one.
    const Case cases[] = {
        {0, 1, 30, 32},  // a whole number of frames' span gains one
        {0, 0.5f, 25, 14}, // 12.5 frames' span: its ceiling plus one
        {0, 0, 30, 2},
        {1, 0, 30, 2},
        {0, 1e30f, 30, (1 << 24) + 1}, // beyond any clip: bounded, not overflowed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end << " at " << c.rate);
        EXPECT_EQ(DenseClipBuilder::FrameCount(c.begin, c.end, c.rate), c.frames);
    }
}

// Samples are stored frame by frame, so curve c of frame f is at f * 4 + c. The float curve fills
// column 0 and the vector fills columns 1 to 3.
TEST(DenseClipBuilder, SamplesEachCurveIntoItsColumnOfEveryFrame)
{
    ChainedAllocator allocator(kMemTest);
    DenseClip clip;
    // Four curves from time 0 to 1 at 2 frames per second: a span of 2 frames gives 4 frames, at
    // times 0, 0.5, 1 and 1.5.
    DenseClipBuilder::Setup(clip, 4, allocator, 0, 1, 2);
    ASSERT_EQ(clip.m_FrameCount, 4);
    ASSERT_EQ(clip.m_SampleCount, 16u);
    AnimationCurve ramp = KeyedCurve({{0, 0}, {1, 1}});
    ramp.SetAllSegmentsLinear();
    AnimationCurveVector3 position;
    // A single key holds for the whole clip, so each frame must repeat 1, 2, 3.
    position.m_Curve.push_back(AnimationCurveVector3::Key(0, Vector3f(1, 2, 3)));
    DenseClipBuilder::SampleFloatCurve(clip, 0, ramp);
    DenseClipBuilder::SampleVector3Curve(clip, 1, position);
    const float* samples = clip.m_SampleArray.Get();
    const float expectedRamp[] = {0, 0.5f, 1, 1}; // the last frame lies past the end: clamped there
    for (int f = 0; f < 4; ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_NEAR(samples[f * 4 + 0], expectedRamp[f], 1e-6f);
        EXPECT_EQ(samples[f * 4 + 1], 1.0f);
        EXPECT_EQ(samples[f * 4 + 2], 2.0f);
        EXPECT_EQ(samples[f * 4 + 3], 3.0f);
    }
}
