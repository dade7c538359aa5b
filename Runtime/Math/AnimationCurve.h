#pragma once
// An animation curve: a time-to-value map through keys sorted by time. Between two keys the value follows a cubic
// Hermite segment, or a weighted cubic Bezier when a key asks for it; an infinite slope (+inf) holds the left key's
// value. Before the first and after the last key the curve repeats, ping-pongs or clamps. One template serves float,
// Vector3f and Quaternionf values, component by component.
//
// A plain value object owned by its user (script curve, particle module, clip). Evaluation writes the cache it uses:
// pass a CurveCache per thread when several threads evaluate one curve; the curve's own caches serve one thread at a
// time. Editing is not synchronized with evaluation.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/CurveCache.h"
#include "Runtime/Math/CurveWrap.h"
#include "Runtime/Math/EulerOrder.h"
#include "Runtime/Math/Keyframe.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

template <class T>
class AnimationCurveTpl
{
public:
    using Key = KeyframeTpl<T>;
    using Cache = CurveCacheTpl<T>;
    using Traits = CurveValueTraits<T>;

    // Used by Evaluate and EvaluateClamp when the caller passes no cache. Evaluation is logically
    // read-only, so the caches are mutable; they are not serialized, copied state is only a hint.
    mutable Cache cache;
    mutable Cache clampCache;
    dynamic_array<Key> m_Curve;  // sorted by ascending time
    int32_t m_PreInfinity = static_cast<int32_t>(CurveWrap::Clamp);
    int32_t m_PostInfinity = static_cast<int32_t>(CurveWrap::Clamp);
    // Stored, copied, compared and serialized with the data; evaluation never reads it.
    int32_t m_RotationOrder = static_cast<int32_t>(kDefaultEulerOrder);

    explicit AnimationCurveTpl(MemLabelId label = kMemDynamicArray);

    // Evaluation. An empty curve, or one whose first or last key time is not finite, gives zero.
    // The cache hit, the per-frame common case, is inline: one cubic polynomial.
    T Evaluate(float time, Cache* userCache = nullptr) const
    {
        const Cache& c = userCache != nullptr ? *userCache : cache;
        if (c.Contains(time) && m_Curve.size() != 1)
            return c.Evaluate(time);
        return EvaluateMiss(time, userCache);
    }
    // Clamped to the key range, wrap modes ignored. Needs at least one key (zero otherwise).
    T EvaluateClamp(float time, Cache* userCache = nullptr) const;
    // Wraps, finds the segment and evaluates it directly; reads the own cache only as a search hint.
    T EvaluateWithoutCache(float time) const;

    // Key access.
    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    // A copy of the key; an index out of range raises the script's index exception with the
    // message "GetKey" and returns a default key.
    Key GetKey(int index) const;
    // Read-only view over the key storage; must not outlive the curve or its next edit.
    const dynamic_array<Key>& GetKeys() const { return m_Curve; }
    std::pair<float, float> GetTimeRange() const;  // (+inf, -inf) when empty

    // Editing; every edit invalidates both caches.
    // Inserts in time order and returns the new index, or -1 (nothing changed) when a key with
    // that time exists.
    int AddKey(const Key& key);
    // Erases keys [first, last); an invalid range changes nothing.
    void RemoveKeys(int first, int last);
    // Replaces the keys with a copy of the given ones as they are (serialized data may hold equal
    // times or be unsorted; callers that need order call Sort).
    void Assign(const Key* keys, size_t count);
    // Unstable sort by ascending time: keys of equal time keep no defined order.
    void Sort();
    void RemoveNonFiniteKeys();
    // Times times factor, slopes divided by it: Evaluate(factor t) afterwards equals Evaluate(t) before.
    void StretchTime(float factor);
    // Slopes of segment i (keys i and i+1) set to the straight line between the two keys.
    void SetSegmentLinear(int i);
    void SetAllSegmentsLinear();
    void InvalidateCaches();

    // Wrap modes in script numbering (WrapMode); stored in the internal numbering (CurveWrap).
    void SetPreWrapMode(int32_t wrapMode);
    void SetPostWrapMode(int32_t wrapMode);
    int32_t GetPreWrapMode() const { return CurveWrapToWrapMode(m_PreInfinity); }
    int32_t GetPostWrapMode() const { return CurveWrapToWrapMode(m_PostInfinity); }

    bool HasWeightedKeys() const;
    // Most samples one bake may add: over an hour of keys at 240 samples per second. Keys far apart
    // at a high rate would otherwise allocate without end.
    static constexpr double kMaxBakedSampleCount = 1 << 20;
    // Fills out (cleared first) with this curve where every weighted segment is replaced by linear
    // pieces sampled at sampleRate. False, with out empty, when there is nothing to bake (fewer than
    // two keys, no weighted segment, or a sample rate that is not positive and finite) and, with an
    // error, when the samples would pass kMaxBakedSampleCount. A sample whose time rounds onto its
    // neighbour's is left out, so the baked keys' times strictly increase.
    bool BakeWeightedSegments(AnimationCurveTpl* out, float sampleRate) const;

    // Building blocks, also used by the polynomial curves.
    // The cubic of segment (lhs, rhs) into cache, shifted by timeOffset on the time axis.
    void BuildSegmentCache(Cache* target, int lhs, int rhs, float timeOffset) const;
    // Segment keys around t, using cache.index as a hint.
    void FindSegment(const Cache& hint, float t, int* lhs, int* rhs) const;
    float WrapCurveTime(float t) const;
    bool IsWeightedSegment(int lhs, int rhs) const;

    // The script's curve creation and destruction ("Internal_Create", "Internal_Destroy"): a heap
    // curve labelled "DynamicArray" holding a sorted copy of the keys.
    static AnimationCurveTpl* CreateFromKeys(const Key* keys, size_t count);
    static void DestroyCreatedCurve(AnimationCurveTpl* curve);

    friend bool operator==(const AnimationCurveTpl& a, const AnimationCurveTpl& b)
    {
        return a.m_Curve.size() == b.m_Curve.size() && std::equal(a.m_Curve.begin(), a.m_Curve.end(), b.m_Curve.begin()) &&
               a.m_PreInfinity == b.m_PreInfinity && a.m_PostInfinity == b.m_PostInfinity &&
               a.m_RotationOrder == b.m_RotationOrder;
    }

private:
    T EvaluateMiss(float time, Cache* userCache) const;
    // A time in a repeating range (before the first key with Repeat before it, at or after the last
    // with Repeat after it): the time wrapped into the keys' range and the whole periods between.
    bool WrapRepeating(float t, float* wrapped, float* period) const;
    // Narrows a cache built for a wrapped time t to the times that wrap to the same segment in the
    // same period; false when it cannot tell, and the cache must not be used.
    bool KeepCacheWithinPeriod(Cache* target, float t, int lhs, float period) const;
    double CountBakedSamples(float sampleRate) const;
    T EvaluateSegmentAt(int lhs, int rhs, float t) const;
    void SetConstantCache(Cache* target, float start, float end, const T& value) const;
};

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVector3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuaternion = AnimationCurveTpl<Quaternionf>;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
