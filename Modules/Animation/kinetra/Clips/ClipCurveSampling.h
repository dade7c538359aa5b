#pragma once
// Turns a clip-local time into one float per curve of a clip: the streamed part read forward from a
// per-playable cache (each curve's last key at or before the time), the dense part interpolated
// between its two nearest frames, the constant part copied. Curves are numbered streamed first, then
// dense, then constant; the value array uses the same numbering. A cache and its values belong to one
// evaluating job at a time; the clip is read-only and shared.
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <cstdint>

namespace kinetra
{
// Where a playable is in a clip's streamed part.
struct ClipCurveCache
{
    // Five planes of m_KeyCount floats, one entry per streamed curve in each: the time of the frame
    // that gave the curve's current key, then its a, b, c and d (planes, so the curves are evaluated
    // side by side).
    float* m_Keys = nullptr;
    uint32_t m_KeyCount = 0;
    float m_CachedTime = 0;
    // Byte offset into the key stream of the first unread frame.
    int32_t m_Position = 0;
    uint32_t m_ConstantCount = 0;
};
inline constexpr uint32_t kClipCurveCacheEntryFloats = 5;

struct ClipCurveValues
{
    float* m_Values = nullptr;
};

// An empty clip record: every count 0, every pointer null.
Clip* CreateClip(RuntimeBaseAllocator& allocator);

uint32_t GetClipCurveCount(const Clip& clip);

// A cache for every curve of the clip, or for its first count curves (at least its streamed and
// dense ones). Null is ignored on destruction.
ClipCurveCache* CreateClipCurveCache(const Clip& clip, RuntimeBaseAllocator& allocator);
ClipCurveCache* CreateClipCurveCache(const Clip& clip, uint32_t count, RuntimeBaseAllocator& allocator);
void DestroyClipCurveCache(ClipCurveCache* cache, RuntimeBaseAllocator& allocator);
// The cache made again in place as CreateClipCurveCache(clip, count) makes it, when its key array has
// the clip's size; false (the cache untouched) otherwise.
bool RestartClipCurveCache(const Clip& clip, uint32_t count, ClipCurveCache& cache);

// Zeroed values for every curve of the clip, or for count curves (no array for 0).
ClipCurveValues* CreateClipCurveValues(const Clip& clip, RuntimeBaseAllocator& allocator);
ClipCurveValues* CreateClipCurveValues(uint32_t count, RuntimeBaseAllocator& allocator);
void ClearClipCurveValues(ClipCurveValues& values, uint32_t count);
void DestroyClipCurveValues(ClipCurveValues* values, RuntimeBaseAllocator& allocator);

// The values of every cached curve at time (seconds, below +infinity). Allocates nothing.
void EvaluateClipCurves(const Clip& clip, float time, ClipCurveCache& cache, ClipCurveValues& values);

// The parts on their own, for the playables that need only one.
void AdvanceClipCurveCache(const StreamedClip& clip, float time, ClipCurveCache& cache);
void EvaluateStreamedCurves(const ClipCurveCache& cache, float time, float* out);
void SampleDenseClip(const DenseClip& clip, float time, float* out);
} // namespace kinetra
