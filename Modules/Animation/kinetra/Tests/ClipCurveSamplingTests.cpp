// Sampling a clip's three parts at any time: the streamed part against the curves it was built
// from, the cache's forward reading and restart, dense interpolation and constants.
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"

#include "Modules/Animation/Bindings/StreamedClipBuilder.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

using namespace kinetra;
using kinetra::memory::ChainedAllocator;

namespace ClipCurveSamplingTestsDetail
{
// Keys are appended straight to m_Curve and nothing here sorts them, so their times have to rise
// as they are added; the gap of at least 0.05 sees to that. The first key lies between -0.5 and
// 0.5, and with seven keys the last comes at 0.5 + 6 * 0.6 = 4.1 at the latest. The standard fixes
// the output of mt19937 but not that of the distributions, so the same seed can give other curves
// with another standard library.
AnimationCurve RandomCurve(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-2, 2);
    std::uniform_real_distribution<float> gap(0.05f, 0.6f);
    std::uniform_int_distribution<int> count(1, 7);
    AnimationCurve curve;
    float time = std::uniform_real_distribution<float>(-0.5f, 0.5f)(random);
    for (int k = count(random); k > 0; --k)
    {
        AnimationCurve::Key key(time, value(random));
        key.inSlope = value(random);
        key.outSlope = value(random);
        curve.m_Curve.push_back(key);
        time += gap(random);
    }
    return curve;
}

// A clip whose streamed part holds the curves and whose constant part holds constants.
struct BuiltClip
{
    // Backs the clip and its data, and the tests take their caches and values from it too, so none
    // of them may be used once the BuiltClip is gone.
    ChainedAllocator allocator{kMemTest};
    Clip* clip = nullptr;

    // Curve i fills value slot i and the constants come after the curves: with three curves and
    // {4.5}, slot 3 holds 4.5. Without curves the streamed part stays as CreateClip left it.
    BuiltClip(const std::vector<AnimationCurve>& curves, const std::vector<float>& constants)
    {
        clip = CreateClip(allocator);
        if (!curves.empty())
        {
            StreamedClipBuilder* builder = StreamedClipBuilder::Create(uint32_t(curves.size()), 64);
            for (size_t i = 0; i < curves.size(); ++i)
                builder->AddFloatCurve(int32_t(i), curves[i]);
            // The built data goes into the clip's allocator, so the builder can be destroyed
            // straight after.
            builder->Build(clip->m_StreamedClip, allocator);
            StreamedClipBuilder::Destroy(builder);
        }
        // The constants are copied, so the caller may pass a temporary list.
        float* data = memory::NewZeroedArray<float>(allocator, uint32_t(constants.size()), 4);
        std::copy(constants.begin(), constants.end(), data);
        clip->m_ConstantClip.m_DataCount = uint32_t(constants.size());
        clip->m_ConstantClip.data.Set(data);
    }
};
} // namespace ClipCurveSamplingTestsDetail

using namespace ClipCurveSamplingTestsDetail;

// Uses the source curves' own Evaluate as the reference. Eight rounds give 1 to 7 curves and then
// 1 again, so groups of four lanes are tested partly filled, full and spilling into a second
// group.
TEST(ClipCurveSampling, EqualsTheCurvesForwardsBackwardsAndAtRandom)
{
    std::mt19937 random(219);
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<AnimationCurve> curves;
        const int count = 1 + round % 7; // below, at and past four lanes
        for (int i = 0; i < count; ++i)
            curves.push_back(RandomCurve(random));
        BuiltClip built(curves, {4.5f});
        ClipCurveCache* cache = CreateClipCurveCache(*built.clip, built.allocator);
        ClipCurveValues* values = CreateClipCurveValues(*built.clip, built.allocator);

        std::vector<float> times;
        // Steps of 5 / 199, about 0.025, from -1 to 4. Since the first key is never earlier than
        // -0.5, the times before the first key are covered as well.
        for (int i = 0; i < 200; ++i)
            times.push_back(-1.0f + 5.0f * float(i) / 199.0f);
        std::vector<float> backwards(times.rbegin(), times.rend());
        std::vector<float> shuffled = times;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // All three orders share one cache, so each order starts from the state the one before it
        // left. Forwards the cache can read on, backwards nearly every sample lies before the
        // cached time, and the shuffled order mixes both.
        for (const std::vector<float>* order : {&times, &backwards, &shuffled})
        {
            for (float t : *order)
            {
                EvaluateClipCurves(*built.clip, t, *cache, *values);
                for (int i = 0; i < count; ++i)
                    ASSERT_NEAR(values->m_Values[i], curves[i].Evaluate(t), 1e-5f) << "curve " << i << " at " << t;
                // The constant follows the streamed values and is copied, not computed, hence the
                // exact comparison.
                ASSERT_EQ(values->m_Values[count], 4.5f);
            }
        }
        // Both must go back before built leaves scope at the end of the round, because its
        // allocator holds them.
        DestroyClipCurveValues(values, built.allocator);
        DestroyClipCurveCache(cache, built.allocator);
    }
}

// Alters the cache behind the sampler's back and samples the same time again: if a frame were
// read, the position would move and the planted key would be replaced.
TEST(ClipCurveSampling, ReadsNoFrameWhenTheTimeIsTheCachedOne)
{
    std::mt19937 random(7);
    BuiltClip built({RandomCurve(random)}, {});
    ClipCurveCache* cache = CreateClipCurveCache(*built.clip, built.allocator);
    ClipCurveValues* values = CreateClipCurveValues(*built.clip, built.allocator);
    EvaluateClipCurves(*built.clip, 0.3f, *cache, *values);
    // Must be above 0 after the first sampling; otherwise the later check for position 0 would
    // prove nothing.
    const int32_t position = cache->m_Position;
    EXPECT_GT(position, 0);
    // A cache that claims the time but has read nothing keeps its (empty) keys: no frame is read.
    cache->m_Position = 0;
    std::fill(cache->m_Keys, cache->m_Keys + kClipCurveCacheEntryFloats, 0.0f);
    // With the other floats of the entry at 0, this one alone comes out as the value of curve 0,
    // so 9 can only stem from the planted key.
    cache->m_Keys[4] = 9;
    EvaluateClipCurves(*built.clip, 0.3f, *cache, *values);
    EXPECT_EQ(cache->m_Position, 0);
    EXPECT_EQ(values->m_Values[0], 9.0f);
}

// Infinite slopes make the curve hold 0, 10 and 20 from the keys at 0, 1 and 2, so a frame applied
// too early or too late shows as a jump of 10 and not as a small error.
TEST(ClipCurveSampling, RestartsWhenSampledBackwardsAndAppliesAFrameAtExactlyTheTime)
{
    AnimationCurve steps;
    for (float t : {0.0f, 1.0f, 2.0f})
    {
        AnimationCurve::Key key(t, t * 10);
        key.inSlope = key.outSlope = std::numeric_limits<float>::infinity();
        steps.m_Curve.push_back(key);
    }
    BuiltClip built({steps}, {});
    ClipCurveCache* cache = CreateClipCurveCache(*built.clip, built.allocator);
    ClipCurveCache* fresh = CreateClipCurveCache(*built.clip, built.allocator);
    ClipCurveValues* values = CreateClipCurveValues(*built.clip, built.allocator);
    ClipCurveValues* freshValues = CreateClipCurveValues(*built.clip, built.allocator);

    EvaluateClipCurves(*built.clip, 2.0f, *cache, *values);
    EXPECT_EQ(values->m_Values[0], 20.0f); // the frame at 2 applies at 2
    EvaluateClipCurves(*built.clip, 1.0f, *cache, *values);
    EvaluateClipCurves(*built.clip, 1.0f, *fresh, *freshValues);
    EXPECT_EQ(values->m_Values[0], 10.0f);
    // Equal positions show that going back from 2 to 1 reads the same frames as a cache that never
    // went further.
    EXPECT_EQ(cache->m_Position, fresh->m_Position);
    EXPECT_EQ(values->m_Values[0], freshValues->m_Values[0]);
    // Just below the key at 1, so the frame at 1, applied a moment ago, must no longer count and
    // the value falls back to 0.
    EvaluateClipCurves(*built.clip, 0.999f, *cache, *values);
    EXPECT_EQ(values->m_Values[0], 0.0f);
}

// Curve 0 equals the frame number and curve 1 is -2 times that, so the expected values show
// directly which frame position was sampled.
TEST(ClipCurveSampling, InterpolatesDenseFramesAndHoldsTheLastPastTheEnd)
{
    ChainedAllocator allocator(kMemTest);
    Clip* clip = CreateClip(allocator);
    DenseClipBuilder::Setup(clip->m_DenseClip, 2, allocator, 0, 0.1f, 30);
    float* samples = clip->m_DenseClip.m_SampleArray.Get();
    // Taken from the clip instead of worked out here, so the test does not depend on how 0.1 s at
    // 30 Hz is rounded to a frame count.
    const int32_t frames = clip->m_DenseClip.m_FrameCount;
    for (int32_t f = 0; f < frames; ++f)
    {
        // Samples are stored frame by frame, with the two curves side by side: frame 3 has its
        // values at 6 and 7.
        samples[f * 2] = float(f);
        samples[f * 2 + 1] = -2.0f * float(f);
    }
    ClipCurveCache* cache = CreateClipCurveCache(*clip, allocator);
    ClipCurveValues* values = CreateClipCurveValues(*clip, allocator);
    struct Case
    {
        float time, first, second;
    };
    // Time * 30 is the frame position: 1/60 s gives 0.5, and -1/60 s gives -0.5, which continues
    // the line through frames 0 and 1 to -0.5 and 1. The last row gives 3e31, which fits no
    // integer, so the position has to be limited before it is converted to a frame index.
    const Case cases[] = {
        {1.0f / 60.0f, 0.5f, -1.0f},                              // halfway between frames 0 and 1
        {10.0f, float(frames - 1), -2.0f * float(frames - 1)},     // past the end: the last frame
        {-1.0f, 0.0f, 0.0f},                                       // long before the start: frame 0
        {-1.0f / 60.0f, -0.5f, 1.0f},                              // within a frame before: extrapolated
        {1e30f, float(frames - 1), -2.0f * float(frames - 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        EvaluateClipCurves(*clip, c.time, *cache, *values);
        EXPECT_NEAR(values->m_Values[0], c.first, 1e-5f);
        EXPECT_NEAR(values->m_Values[1], c.second, 1e-5f);
    }
}

// Dense curves whose clip holds no frame (data that breaks the builder's rule, as a damaged file can) read
// 0 at every time, never memory outside the sample table.
TEST(ClipCurveSampling, DenseCurvesWithoutFramesReadZero)
{
    ChainedAllocator allocator(kMemTest);
    Clip* clip = CreateClip(allocator);
    // Set by hand instead of through DenseClipBuilder::Setup, which is what leaves the curves
    // without samples.
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_SampleRate = 30.0f;
    ClipCurveCache* cache = CreateClipCurveCache(*clip, allocator);
    ClipCurveValues* values = CreateClipCurveValues(*clip, allocator);
    for (const float time : {0.0f, 0.5f, -1.0f, 1e30f})
    {
        SCOPED_TRACE(time);
        // Reset before each time, so that a 0 afterwards was written by this sampling and is not
        // left over from the last.
        values->m_Values[0] = values->m_Values[1] = -1.0f;
        EvaluateClipCurves(*clip, time, *cache, *values);
        EXPECT_EQ(values->m_Values[0], 0.0f);
        EXPECT_EQ(values->m_Values[1], 0.0f);
    }
}

// The number of constants copied comes from the cache, not from the clip: a cache made for 2 of
// the 3 constants leaves slot 2 at its -1.
TEST(ClipCurveSampling, CopiesOnlyTheCachedConstantsAndWritesNothingWithoutCurves)
{
    BuiltClip constants({}, {1, 2, 3});
    ClipCurveValues* values = CreateClipCurveValues(4, constants.allocator);
    values->m_Values[2] = values->m_Values[3] = -1;
    ClipCurveCache* firstTwo = CreateClipCurveCache(*constants.clip, 2, constants.allocator);
    EvaluateClipCurves(*constants.clip, 0.5f, *firstTwo, *values);
    EXPECT_EQ(values->m_Values[0], 1.0f);
    EXPECT_EQ(values->m_Values[1], 2.0f);
    EXPECT_EQ(values->m_Values[2], -1.0f);
    // Slot 3 still held -1 here, because the clip has no fourth value, so its 0 comes from the
    // clearing alone.
    ClearClipCurveValues(*values, 4);
    EXPECT_EQ(values->m_Values[3], 0.0f);

    BuiltClip empty({}, {});
    ClipCurveCache* cache = CreateClipCurveCache(*empty.clip, empty.allocator);
    ClipCurveValues* none = CreateClipCurveValues(*empty.clip, empty.allocator);
    EXPECT_EQ(none->m_Values, nullptr);
    // With m_Values null, a single write would crash, so getting past this call is the check.
    EvaluateClipCurves(*empty.clip, 0.5f, *cache, *none);
    DestroyClipCurveCache(nullptr, empty.allocator);
    DestroyClipCurveValues(nullptr, empty.allocator);
}
