#include "Modules/Animation/kinetra/Clips/ClipConstant.h"

#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"

#include <cmath>
#include <cstring>

namespace kinetra
{
namespace ClipConstantDetail
{
bool AnySet(const ClipMuscleConstant& constant, uint32_t begin, uint32_t end)
{
    for (uint32_t i = begin; i < end; ++i)
    {
        if (constant.m_IndexArray[i] != -1)
            return true;
    }
    return false;
}

uint32_t FloatWord(float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    return word;
}

float WordFloat(uint32_t word)
{
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}

// Muscles the index array gained at entry 51 with version 3 (entries 48-50 were already there).
constexpr uint32_t kVersion2MovedFrom = 48;
constexpr uint32_t kVersion2Shift = 3;
constexpr uint32_t kWordsPerKey = 5;
} // namespace ClipConstantDetail

ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    return ClipConstantDetail::AnySet(constant, 0, kFirstRootCurve);
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    return ClipConstantDetail::AnySet(constant, kFirstRootCurve, kFirstGoalCurve);
}

bool HasHumanCurves(const ClipMuscleConstant& constant)
{
    return ClipConstantDetail::AnySet(constant, kFirstGoalCurve, kHumanoidCurveCount);
}

void ConvertClipMuscleConstantFromVersion(ClipMuscleConstant& constant, int32_t storedVersion)
{
    using namespace ClipConstantDetail;
    if (storedVersion <= 1)
        constant.m_LoopTime = constant.m_LoopBlend;
    if (storedVersion <= 2)
    {
        // From the top down, so that no entry is overwritten before it has moved.
        for (uint32_t i = kHumanoidCurveCount - 1; i >= kVersion2MovedFrom + kVersion2Shift; --i)
            constant.m_IndexArray[i] = constant.m_IndexArray[i - kVersion2Shift];
    }
}

bool IsClipMuscleConstantWellFormed(const ClipMuscleConstant& constant)
{
    uint64_t values = 0;
    if (const Clip* clip = constant.m_Clip.Get())
    {
        const DenseClip& dense = clip->m_DenseClip;
        // Sampling walks the stream of a clip with streamed curves up to its closing frame, so a
        // clip with curves needs one however few words it claims.
        const StreamedClip& streamed = clip->m_StreamedClip;
        if ((streamed.m_DataCount != 0 || streamed.curveCount != 0) && !IsStreamedClipWellFormed(streamed))
            return false;
        if (dense.m_FrameCount < 0 || uint64_t(dense.m_FrameCount) * dense.m_CurveCount != dense.m_SampleCount)
            return false;
        // Sampling dense curves reads at least one frame.
        if (dense.m_CurveCount != 0 && dense.m_FrameCount == 0)
            return false;
        values = uint64_t(clip->m_StreamedClip.curveCount) + dense.m_CurveCount + clip->m_ConstantClip.m_DataCount;
    }
    if (constant.m_ValueArrayDeltaCount != values)
        return false;
    if (constant.m_ValueArrayReferencePoseCount != 0 && constant.m_ValueArrayReferencePoseCount != values)
        return false;
    for (int32_t index : constant.m_IndexArray)
    {
        if (index < -1 || (index >= 0 && uint64_t(index) >= values))
            return false;
    }
    return true;
}

uint32_t MeasureClipMuscleConstant(ClipMuscleConstant& constant)
{
    dynamic_array<uint8_t> blob(kMemDynamicArray);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    writer.TransferRoot(constant);
    return static_cast<uint32_t>(blob.size());
}

void SetStreamedClipFrames(StreamedClip& clip, const StreamedFrame* frames, uint32_t frameCount, uint32_t curveCount,
                           RuntimeBaseAllocator& allocator)
{
    using namespace ClipConstantDetail;
    uint64_t words = 2; // the closing frame
    for (uint32_t f = 0; f < frameCount; ++f)
        words += 2 + uint64_t(frames[f].keyCount) * kWordsPerKey;
    uint32_t* data = static_cast<uint32_t*>(allocator.Allocate(words * sizeof(uint32_t), alignof(uint32_t)));
    if (data == nullptr)
        return;
    uint32_t* at = data;
    for (uint32_t f = 0; f < frameCount; ++f)
    {
        *at++ = FloatWord(frames[f].time);
        *at++ = frames[f].keyCount;
        for (uint32_t k = 0; k < frames[f].keyCount; ++k)
        {
            *at++ = frames[f].keys[k].curveIndex;
            for (float coefficient : frames[f].keys[k].coefficients)
                *at++ = FloatWord(coefficient);
        }
    }
    *at++ = FloatWord(std::numeric_limits<float>::infinity());
    *at++ = 0;
    clip.m_DataCount = static_cast<uint32_t>(words);
    clip.data.Set(data);
    clip.curveCount = curveCount;
}

bool IsStreamedClipWellFormed(const StreamedClip& clip)
{
    using namespace ClipConstantDetail;
    const uint32_t* words = clip.data.Get();
    const uint64_t count = words != nullptr ? clip.m_DataCount : 0;
    uint64_t at = 0;
    float previous = -std::numeric_limits<float>::infinity();
    while (at + 2 <= count)
    {
        const float time = WordFloat(words[at]);
        const uint32_t keys = words[at + 1];
        at += 2;
        if (!(time >= previous))
            return false; // out of order, or not a number
        previous = time;
        if (std::isinf(time) && time > 0)
            return keys == 0 && at == count;
        if (keys > (count - at) / kWordsPerKey)
            return false;
        for (uint32_t k = 0; k < keys; ++k, at += kWordsPerKey)
        {
            if (words[at] >= clip.curveCount)
                return false;
        }
    }
    return false; // no closing frame
}
} // namespace kinetra
