/*
 * Writes animation curves in streamed and dense form. For the streamed form, the Add methods turn
 * curves into keys of one component each in m_Keys, and Build sorts these by time and packs them
 * into frames of 32-bit words. For the dense form, Setup fixes the frame count and allocates the
 * sample table, which the Sample functions then fill curve by curve, so Setup must come first.
 */
#include "Modules/Animation/Bindings/StreamedClipBuilder.h"

#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/CurveCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kinetra
{
namespace StreamedClipBuilderDetail
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A frame's header (time and key count) and a key (curve index and four coefficients), in words.
constexpr uint32_t kFrameHeaderWords = 2;
constexpr uint32_t kKeyWords = 5;
// The float just below 1: a span of a whole number of frames still gains one frame.
constexpr float kJustBelowOne = 0.99999994f;
// 77 hours at 60 frames per second: a span beyond it is no clip's, and converting it would overflow.
constexpr float kMaxDenseFrames = float(1 << 24);

// Keeps the bits unchanged, so times and coefficients can share one word array with integer counts
// and curve indices.
uint32_t FloatWord(float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    return word;
}

// Build needs keys of equal time side by side to gather them into one frame.
bool KeyBefore(const StreamedBuilderKey& lhs, const StreamedBuilderKey& rhs)
{
    if (lhs.time != rhs.time)
        return lhs.time < rhs.time;
    return lhs.curveIndex < rhs.curveIndex;
}

template <class T>
void SampleCurve(DenseClip& out, uint32_t firstCurveIndex, const AnimationCurveTpl<T>& curve)
{
    using Traits = CurveValueTraits<T>;
    float* samples = out.m_SampleArray.Get();
    // Setup leaves the array null when the table is too large or allocation fails; the curve is
    // then skipped.
    if (samples == nullptr || firstCurveIndex + Traits::kComponentCount > out.m_CurveCount)
        return;
    for (int32_t frame = 0; frame < out.m_FrameCount; ++frame)
    {
        // Time comes from the frame number, not from a running sum, so rounding errors don't build
        // up.
        const T value = curve.Evaluate(out.m_BeginTime + float(frame) / out.m_SampleRate);
        // Samples lie frame by frame: with 10 curves, a vector at index 4 has its frame 2 values
        // at 24, 25 and 26.
        float* at = samples + firstCurveIndex + uint64_t(frame) * out.m_CurveCount;
        for (int c = 0; c < Traits::kComponentCount; ++c)
            at[c] = Traits::Get(value, c);
    }
}
} // namespace StreamedClipBuilderDetail

StreamedClipBuilder* StreamedClipBuilder::Create(uint32_t curveCount, uint32_t expectedKeyCount)
{
    StreamedClipBuilder* builder = QUARN_NEW_ARGS(StreamedClipBuilder, kMemTempAlloc, curveCount);
    builder->m_Keys.reserve(expectedKeyCount);
    return builder;
}

// Must use the same memory label as Create.
void StreamedClipBuilder::Destroy(StreamedClipBuilder* builder)
{
    QUARN_DELETE(builder, kMemTempAlloc);
}

void StreamedClipBuilder::AddConstantKey(float time, int32_t curveIndex, float value)
{
    StreamedBuilderKey& key = m_Keys.emplace_back();
    key.time = time;
    key.curveIndex = curveIndex;
    key.coefficients[3] = value;
}

template <class T> void StreamedClipBuilder::AddCurve(int32_t firstCurveIndex, const AnimationCurveTpl<T>& curve)
{
    using Traits = CurveValueTraits<T>;
    const auto& keys = curve.GetKeys();
    const int count = curve.GetKeyCount();
    if (count == 0)
        return;
    // Gives the curve its first key's value from the stream's first time on.
    if (keys[0].time != kStreamedClipFirstTime)
    {
        for (int c = 0; c < Traits::kComponentCount; ++c)
            AddConstantKey(kStreamedClipFirstTime, firstCurveIndex + c, Traits::Get(keys[0].value, c));
    }
    CurveCacheTpl<T> segment;
    // Each pair of neighbouring keys gives one cubic per component. A Vector3f curve of 3 keys
    // yields 2 * 3 segment keys, 3 final ones and, if needed, 3 leading ones.
    for (int i = 0; i + 1 < count; ++i)
    {
        curve.BuildSegmentCache(&segment, i, i + 1, 0.0f);
        for (int c = 0; c < Traits::kComponentCount; ++c)
        {
            StreamedBuilderKey& key = m_Keys.emplace_back();
            key.time = keys[i].time;
            key.curveIndex = firstCurveIndex + c;
            for (int k = 0; k < 4; ++k)
                key.coefficients[k] = Traits::Get(segment.coeff[k], c);
        }
    }
    // No segment follows the last key, so its value is stored as a constant. For a single-key
    // curve the loop above adds nothing.
    for (int c = 0; c < Traits::kComponentCount; ++c)
        AddConstantKey(keys[count - 1].time, firstCurveIndex + c, Traits::Get(keys[count - 1].value, c));
}

void StreamedClipBuilder::AddFloatCurve(int32_t curveIndex, const AnimationCurveTpl<float>& curve)
{
    AddCurve(curveIndex, curve);
}

void StreamedClipBuilder::AddVector3Curve(int32_t firstCurveIndex, const AnimationCurveTpl<Vector3f>& curve)
{
    AddCurve(firstCurveIndex, curve);
}

void StreamedClipBuilder::AddQuaternionCurve(int32_t firstCurveIndex, const AnimationCurveTpl<Quaternionf>& curve)
{
    AddCurve(firstCurveIndex, curve);
}

void StreamedClipBuilder::AddReferenceCurve(int32_t curveIndex, const float* times, const int32_t* values,
                                            uint32_t keyCount)
{
    // The first key's own time is ignored: times 0.5 and 1.0 become the stream's first time and
    // 1.0, so the first object applies from the start.
    for (uint32_t k = 0; k < keyCount; ++k)
        AddConstantKey(k == 0 ? kStreamedClipFirstTime : times[k], curveIndex, float(values[k]));
}

void StreamedClipBuilder::Build(StreamedClip& out, RuntimeBaseAllocator& allocator)
{
    using namespace StreamedClipBuilderDetail;
    std::sort(m_Keys.begin(), m_Keys.end(), KeyBefore);

    // Every key in a frame of its own is the most there can be: the buffer never moves, so a
    // frame's count can be filled in once its keys are appended.
    dynamic_array<uint32_t> words(kMemDynamicArray);
    // Four keys at two times use 2 * (2 + 10) + 2 = 26 words of the 4 * 7 + 2 = 30 reserved.
    words.reserve(uint64_t(m_Keys.size()) * (kFrameHeaderWords + kKeyWords) + kFrameHeaderWords);
    for (size_t first = 0; first < m_Keys.size();)
    {
        const float time = m_Keys[first].time;
        words.push_back(FloatWord(time));
        const size_t countAt = words.size();
        words.push_back(0);
        size_t end = first;
        for (; end < m_Keys.size() && m_Keys[end].time == time; ++end)
        {
            words.push_back(uint32_t(m_Keys[end].curveIndex));
            for (float coefficient : m_Keys[end].coefficients)
                words.push_back(FloatWord(coefficient));
        }
        words[countAt] = uint32_t(end - first);
        first = end;
    }
    // An empty frame at infinite time ends the stream; without keys it is the whole stream.
    words.push_back(FloatWord(kInfinity));
    words.push_back(0);

    uint32_t* data = memory::NewZeroedArray<uint32_t>(allocator, uint32_t(words.size()), alignof(uint32_t));
    if (data != nullptr)
        memcpy(data, words.data(), words.size() * sizeof(uint32_t));
    out.m_DataCount = data != nullptr ? uint32_t(words.size()) : 0;
    out.data.Set(data);
    out.curveCount = m_CurveCount;
}

namespace DenseClipBuilder
{
// One second at 30 samples a second gives 30 + 0.99999994, which rounds to 31 as a float, so the
// result is 32 frames. A zero, negative or NaN span gives 2.
int32_t FrameCount(float beginTime, float endTime, float sampleRate)
{
    using namespace StreamedClipBuilderDetail;
    float frames = (endTime - beginTime) * sampleRate;
    if (frames >= 0)
        frames += kJustBelowOne;
    if (!(frames < kMaxDenseFrames))
        frames = frames > 0 ? kMaxDenseFrames : 0; // also not a number
    if (frames < 0)
        frames = 0;
    return std::max(int32_t(frames) + 1, 2);
}

void Setup(DenseClip& out, uint32_t curveCount, RuntimeBaseAllocator& allocator, float beginTime, float endTime,
           float sampleRate)
{
    out.m_FrameCount = FrameCount(beginTime, endTime, sampleRate);
    out.m_CurveCount = curveCount;
    out.m_SampleRate = sampleRate;
    out.m_BeginTime = beginTime;
    // Multiplied in 64 bits, so a table too large for a 32-bit count is detected instead of
    // wrapping to a small size.
    const uint64_t samples = uint64_t(out.m_FrameCount) * curveCount;
    float* array = samples <= std::numeric_limits<uint32_t>::max()
                       ? memory::NewZeroedArray<float>(allocator, uint32_t(samples), alignof(float))
                       : nullptr;
    out.m_SampleCount = array != nullptr ? uint32_t(samples) : 0;
    out.m_SampleArray.Set(array);
}

void SampleFloatCurve(DenseClip& out, uint32_t curveIndex, const AnimationCurveTpl<float>& curve)
{
    StreamedClipBuilderDetail::SampleCurve(out, curveIndex, curve);
}

void SampleVector3Curve(DenseClip& out, uint32_t firstCurveIndex, const AnimationCurveTpl<Vector3f>& curve)
{
    StreamedClipBuilderDetail::SampleCurve(out, firstCurveIndex, curve);
}

void SampleQuaternionCurve(DenseClip& out, uint32_t firstCurveIndex, const AnimationCurveTpl<Quaternionf>& curve)
{
    StreamedClipBuilderDetail::SampleCurve(out, firstCurveIndex, curve);
}
} // namespace DenseClipBuilder
} // namespace kinetra
