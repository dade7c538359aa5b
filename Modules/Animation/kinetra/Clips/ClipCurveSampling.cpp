#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"

#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kinetra
{
namespace ClipCurveSamplingDetail
{
constexpr uint32_t kFrameHeaderBytes = 8;
constexpr uint32_t kKeyBytes = 20;

float WordFloat(uint32_t word)
{
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}
} // namespace ClipCurveSamplingDetail

Clip* CreateClip(RuntimeBaseAllocator& allocator)
{
    return memory::NewRecord<Clip>(allocator);
}

uint32_t GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.m_DataCount;
}

ClipCurveCache* CreateClipCurveCache(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    return CreateClipCurveCache(clip, GetClipCurveCount(clip), allocator);
}

namespace
{
// A cache whose keys are zeroed, at the clip's start.
void StartClipCurveCache(const Clip& clip, uint32_t count, ClipCurveCache& cache)
{
    const uint32_t sampled = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    cache.m_CachedTime = -std::numeric_limits<float>::infinity();
    cache.m_Position = 0;
    cache.m_ConstantCount = count > sampled ? std::min(count - sampled, clip.m_ConstantClip.m_DataCount) : 0;
}
} // namespace

ClipCurveCache* CreateClipCurveCache(const Clip& clip, uint32_t count, RuntimeBaseAllocator& allocator)
{
    ClipCurveCache* cache = memory::NewRecord<ClipCurveCache>(allocator);
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    cache->m_KeyCount = streamed;
    cache->m_Keys = memory::NewZeroedArray<float>(allocator, streamed * kClipCurveCacheEntryFloats, alignof(float));
    StartClipCurveCache(clip, count, *cache);
    return cache;
}

bool RestartClipCurveCache(const Clip& clip, uint32_t count, ClipCurveCache& cache)
{
    if (cache.m_KeyCount != clip.m_StreamedClip.curveCount)
        return false;
    if (cache.m_Keys != nullptr)
        memset(cache.m_Keys, 0, sizeof(float) * cache.m_KeyCount * kClipCurveCacheEntryFloats);
    StartClipCurveCache(clip, count, cache);
    return true;
}

void DestroyClipCurveCache(ClipCurveCache* cache, RuntimeBaseAllocator& allocator)
{
    if (cache == nullptr)
        return;
    allocator.Deallocate(cache->m_Keys);
    allocator.Deallocate(cache);
}

ClipCurveValues* CreateClipCurveValues(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    return CreateClipCurveValues(GetClipCurveCount(clip), allocator);
}

ClipCurveValues* CreateClipCurveValues(uint32_t count, RuntimeBaseAllocator& allocator)
{
    ClipCurveValues* values = memory::NewRecord<ClipCurveValues>(allocator);
    values->m_Values = memory::NewZeroedArray<float>(allocator, count, alignof(float));
    return values;
}

void ClearClipCurveValues(ClipCurveValues& values, uint32_t count)
{
    if (values.m_Values != nullptr)
        memset(values.m_Values, 0, sizeof(float) * count);
}

void DestroyClipCurveValues(ClipCurveValues* values, RuntimeBaseAllocator& allocator)
{
    if (values == nullptr)
        return;
    allocator.Deallocate(values->m_Values);
    allocator.Deallocate(values);
}

void AdvanceClipCurveCache(const StreamedClip& clip, float time, ClipCurveCache& cache)
{
    using namespace ClipCurveSamplingDetail;
    if (time == cache.m_CachedTime)
        return;
    if (time < cache.m_CachedTime)
    {
        cache.m_CachedTime = -std::numeric_limits<float>::infinity();
        cache.m_Position = 0;
    }
    const uint8_t* stream = reinterpret_cast<const uint8_t*>(clip.data.Get());
    const uint64_t planeFloats = cache.m_KeyCount;
    uint32_t position = uint32_t(cache.m_Position);
    // The closing frame's +infinity stops the walk: sampling times lie below it.
    for (;;)
    {
        uint32_t header[2];
        memcpy(header, stream + position, sizeof(header));
        const float frameTime = WordFloat(header[0]);
        if (!(frameTime <= time))
            break;
        const uint8_t* key = stream + position + kFrameHeaderBytes;
        for (uint32_t k = 0; k < header[1]; ++k, key += kKeyBytes)
        {
            uint32_t curve;
            memcpy(&curve, key, sizeof(curve));
            float* entry = cache.m_Keys + curve;
            entry[0] = frameTime;
            for (uint32_t coefficient = 1; coefficient < kClipCurveCacheEntryFloats; ++coefficient)
                memcpy(entry + uint64_t(coefficient) * planeFloats,
                       key + sizeof(curve) + (coefficient - 1) * sizeof(float), sizeof(float));
        }
        position += kFrameHeaderBytes + kKeyBytes * header[1];
    }
    cache.m_CachedTime = time;
    cache.m_Position = int32_t(position);
}

void EvaluateStreamedCurves(const ClipCurveCache& cache, float time, float* out)
{
    // The planes side by side: the loop runs over plain arrays, lanes of curves at a time.
    const uint32_t count = cache.m_KeyCount;
    const float* const times = cache.m_Keys;
    const float* const a = times + count;
    const float* const b = a + count;
    const float* const c = b + count;
    const float* const d = c + count;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float u = time - times[i];
        out[i] = ((a[i] * u + b[i]) * u + c[i]) * u + d[i];
    }
}

void SampleDenseClip(const DenseClip& clip, float time, float* out)
{
    const float s = (time - clip.m_BeginTime) * clip.m_SampleRate;
    const float whole = std::trunc(s);
    const float fraction = s - whole;
    const int32_t last = clip.m_FrameCount - 1;
    const float* samples = clip.m_SampleArray.Get();
    // Curves without frames have no sample to read: they read 0 rather than memory before the table.
    if (last < 0 || samples == nullptr)
    {
        std::fill(out, out + clip.m_CurveCount, 0.0f);
        return;
    }
    // Clamped while still a float: a time far past the end must not overflow the integer.
    const float lastFrame = float(last);
    const int32_t frameA = int32_t(std::clamp(whole, 0.0f, lastFrame));
    const int32_t frameB = int32_t(std::clamp(whole + 1.0f, 0.0f, lastFrame));
    const float* a = samples + uint64_t(frameA) * clip.m_CurveCount;
    const float* b = samples + uint64_t(frameB) * clip.m_CurveCount;
    for (uint32_t c = 0; c < clip.m_CurveCount; ++c)
        out[c] = a[c] + fraction * (b[c] - a[c]);
}

void EvaluateClipCurves(const Clip& clip, float time, ClipCurveCache& cache, ClipCurveValues& values)
{
    float* out = values.m_Values;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (streamed != 0)
    {
        AdvanceClipCurveCache(clip.m_StreamedClip, time, cache);
        EvaluateStreamedCurves(cache, time, out);
    }
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    if (dense != 0)
        SampleDenseClip(clip.m_DenseClip, time, out + streamed);
    if (cache.m_ConstantCount != 0)
        memcpy(out + streamed + dense, clip.m_ConstantClip.data.Get(), sizeof(float) * cache.m_ConstantCount);
}
} // namespace kinetra
