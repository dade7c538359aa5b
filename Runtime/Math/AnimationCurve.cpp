#include "Runtime/Math/AnimationCurve.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/AnimationCurveSegment.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/IndexOutOfRangeHook.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AnimationCurveDetail
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Shortest segment the cache's cubic divides by; shorter (or reversed) segments would blow up.
constexpr float kMinSegmentDuration = 0.0001f;
// How far before t a pre-clamp cache starts: earlier times rebuild it, which is cheap.
constexpr float kPreClampCacheLead = 1000.0f;
// Neighbouring segments tried from the cached index before falling back to a binary search.
constexpr int kHintSteps = 3;
// How many floats a wrapped cache's end may be moved inward to leave the neighbouring period or
// segment; rounding of the wrap puts them a few apart. Past that the time is not cached.
constexpr int kMaxBoundarySteps = 16;

// t wrapped into [first, first + d) for repeating; a degenerate range (all keys at one time, or
// unsorted serialized keys) has nothing to repeat and maps to first instead of NaN.
float RepeatTime(float t, float first, float d)
{
    if (!(d > 0.0f))
        return first;
    const float b = t - first;
    return first + (b - d * std::floor(b / d));
}

// Whole periods between t and its repeated time (what RepeatTime takes away).
float RepeatPeriod(float t, float first, float d)
{
    if (!(d > 0.0f))
        return 0.0f;
    return std::floor((t - first) / d);
}

float PingPongTime(float t, float first, float d)
{
    if (!(d > 0.0f))
        return first;
    const float b = t - first;
    const float b2 = b - 2.0f * d * std::floor(b / (2.0f * d)) - d;
    return first + (d - std::fabs(b2));
}

template <class T>
bool HasNonFiniteValue(const T& value)
{
    for (int c = 0; c < CurveValueTraits<T>::kComponentCount; ++c)
        if (HasAllOnesExponent(CurveValueTraits<T>::Get(value, c)))
            return true;
    return false;
}
} // namespace AnimationCurveDetail

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl(MemLabelId label) : m_Curve(label)
{
    InvalidateCaches();
}

template <class T>
void AnimationCurveTpl<T>::InvalidateCaches()
{
    cache.Invalidate();
    clampCache.Invalidate();
}

// ---- Evaluation ---------------------------------------------------------------------------------

template <class T>
void AnimationCurveTpl<T>::FindSegment(const Cache& hint, float t, int* lhs, int* rhs) const
{
    const int n = GetKeyCount();
    const int a = hint.index;
    // A caller's cache may come from another curve or from before an edit: only an index inside
    // this curve's keys is used as a hint.
    if (a >= 0 && a < n)
    {
        if (t > m_Curve[a].time)
        {
            for (int i = 0; i < AnimationCurveDetail::kHintSteps; ++i)
            {
                if (a + i + 1 < n && t < m_Curve[a + i + 1].time)
                {
                    *lhs = a + i;
                    *rhs = std::min(*lhs + 1, n - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < AnimationCurveDetail::kHintSteps; ++i)
            {
                if (a - i >= 0 && t >= m_Curve[a - i].time)
                {
                    *lhs = a - i;
                    *rhs = std::min(*lhs + 1, n - 1);
                    return;
                }
            }
        }
    }

    const auto upper = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                        [](float time, const Key& key) { return time < key.time; });
    const int k = static_cast<int>(upper - m_Curve.begin());
    // k is 0 only for a time before the first key (rounding in the wrap, or a caller's time):
    // the first segment is the nearest one then.
    *lhs = std::max(k - 1, 0);
    *rhs = std::min(k, n - 1);
}

template <class T>
bool AnimationCurveTpl<T>::IsWeightedSegment(int lhs, int rhs) const
{
    return ::IsWeightedSegment(m_Curve[lhs], m_Curve[rhs]);
}

template <class T>
void AnimationCurveTpl<T>::BuildSegmentCache(Cache* target, int lhs, int rhs, float timeOffset) const
{
    const Key& left = m_Curve[lhs];
    const Key& right = m_Curve[rhs];
    target->index = lhs;
    target->time = left.time + timeOffset;
    target->timeEnd = right.time + timeOffset;

    const float dx = std::max(right.time - left.time, AnimationCurveDetail::kMinSegmentDuration);
    const float dx2 = dx * dx;
    const float dx3 = dx2 * dx;

    bool stepWhole = false;
    if constexpr (Traits::kStepsAsWhole)
    {
        for (int c = 0; c < Traits::kComponentCount; ++c)
            if (Traits::Get(left.outSlope, c) == AnimationCurveDetail::kInfinity ||
                Traits::Get(right.inSlope, c) == AnimationCurveDetail::kInfinity)
                stepWhole = true;
    }

    for (int c = 0; c < Traits::kComponentCount; ++c)
    {
        const float m1 = Traits::Get(left.outSlope, c);
        const float m2 = Traits::Get(right.inSlope, c);
        const float value = Traits::Get(left.value, c);
        if (stepWhole || m1 == AnimationCurveDetail::kInfinity || m2 == AnimationCurveDetail::kInfinity)
        {
            Traits::Get(target->coeff[0], c) = 0.0f;
            Traits::Get(target->coeff[1], c) = 0.0f;
            Traits::Get(target->coeff[2], c) = 0.0f;
            Traits::Get(target->coeff[3], c) = value;
            continue;
        }
        const float dy = Traits::Get(right.value, c) - value;
        Traits::Get(target->coeff[0], c) = (m1 * dx + m2 * dx - 2.0f * dy) / dx3;
        Traits::Get(target->coeff[1], c) = (3.0f * dy - 2.0f * m1 * dx - m2 * dx) / dx2;
        Traits::Get(target->coeff[2], c) = m1;
        Traits::Get(target->coeff[3], c) = value;
    }
}

template <class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache* target, float start, float end, const T& value) const
{
    target->time = start;
    target->timeEnd = end;
    target->coeff[0] = Traits::Splat(0.0f);
    target->coeff[1] = Traits::Splat(0.0f);
    target->coeff[2] = Traits::Splat(0.0f);
    target->coeff[3] = value;
}

template <class T>
float AnimationCurveTpl<T>::WrapCurveTime(float t) const
{
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    int32_t mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (t > last)
        mode = m_PostInfinity;
    else
        return t;

    switch (static_cast<CurveWrap>(mode))
    {
    case CurveWrap::Repeat:
    case CurveWrap::Default:
        return AnimationCurveDetail::RepeatTime(t, first, last - first);
    case CurveWrap::PingPong:
        return AnimationCurveDetail::PingPongTime(t, first, last - first);
    case CurveWrap::Clamp:
    default:  // unknown numbers from damaged data clamp, the safest reading
        return t < first ? first : last;
    }
}

template <class T>
T AnimationCurveTpl<T>::EvaluateSegmentAt(int lhs, int rhs, float t) const
{
    return ::EvaluateSegment(m_Curve[lhs], m_Curve[rhs], t);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return Traits::Splat(0.0f);
    if (n == 1)
        return m_Curve[0].value;
    const float w = WrapCurveTime(time);
    int lhs, rhs;
    FindSegment(cache, w, &lhs, &rhs);
    return EvaluateSegmentAt(lhs, rhs, w);
}

template <class T>
bool AnimationCurveTpl<T>::WrapRepeating(float t, float* wrapped, float* period) const
{
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    const float d = last - first;
    if (t >= last && m_PostInfinity == static_cast<int32_t>(CurveWrap::Repeat))
        *wrapped = Clamp(AnimationCurveDetail::RepeatTime(t, first, d), first, last);
    else if (t < first && m_PreInfinity == static_cast<int32_t>(CurveWrap::Repeat))
        *wrapped = AnimationCurveDetail::RepeatTime(t, first, d);
    else
        return false;
    *period = AnimationCurveDetail::RepeatPeriod(t, first, d);
    return true;
}

template <class T>
bool AnimationCurveTpl<T>::KeepCacheWithinPeriod(Cache* target, float t, int lhs, float period) const
{
    // The cache spans its segment shifted by t's offset, and that sum is rounded: its ends can
    // reach times that wrap into the neighbouring segment or period, or out of the repeating range
    // (just below the last key), whose values differ wherever the curve jumps. The times that wrap
    // to (period, lhs) form one run around t, since wrapping never decreases with time, so each end
    // moves inward until it lies inside that run.
    auto wrapsAlike = [this, lhs, period](float s) {
        float wrapped, sPeriod;
        if (!WrapRepeating(s, &wrapped, &sPeriod) || sPeriod != period)
            return false;
        const auto upper = std::upper_bound(m_Curve.begin(), m_Curve.end(), wrapped,
                                            [](float time, const Key& key) { return time < key.time; });
        return std::max(static_cast<int>(upper - m_Curve.begin()) - 1, 0) == lhs;
    };
    if (!wrapsAlike(t))
        return false;
    constexpr float kInfinity = AnimationCurveDetail::kInfinity;
    for (int step = 0; target->time < t && !wrapsAlike(target->time); ++step)
    {
        if (step == AnimationCurveDetail::kMaxBoundarySteps)
            return false;
        // Only by a few floats: the cubic is expanded around this start, and moving it that little
        // changes values by less than the wrap's own rounding.
        target->time = std::nextafter(target->time, kInfinity);
    }
    for (int step = 0; target->timeEnd > t && !wrapsAlike(std::nextafter(target->timeEnd, -kInfinity)); ++step)
    {
        if (step == AnimationCurveDetail::kMaxBoundarySteps)
            return false;
        target->timeEnd = std::nextafter(target->timeEnd, -kInfinity);
    }
    return true;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateMiss(float time, Cache* userCache) const
{
    Cache& c = userCache != nullptr ? *userCache : cache;
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    if (c.Contains(time))
        return c.Evaluate(time);
    if (n == 0)
        return Traits::Splat(0.0f);

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (!IsFinite(first) || !IsFinite(last))
        return Traits::Splat(0.0f);

    float w, offset;
    float period = 0.0f;
    bool repeating = false;
    if (time >= last)
    {
        switch (static_cast<CurveWrap>(m_PostInfinity))
        {
        case CurveWrap::Repeat:
            repeating = WrapRepeating(time, &w, &period);
            offset = time - w;
            break;
        case CurveWrap::Clamp:
            SetConstantCache(&c, last, AnimationCurveDetail::kInfinity, m_Curve[n - 1].value);
            return m_Curve[n - 1].value;
        default:  // PingPong and Default are not cached; unknown modes clamp through the uncached path
            return EvaluateWithoutCache(time);
        }
    }
    else if (time < first)
    {
        switch (static_cast<CurveWrap>(m_PreInfinity))
        {
        case CurveWrap::Repeat:
            repeating = WrapRepeating(time, &w, &period);
            offset = time - w;
            break;
        case CurveWrap::Clamp:
            SetConstantCache(&c, time - AnimationCurveDetail::kPreClampCacheLead, first, m_Curve[0].value);
            return m_Curve[0].value;
        default:
            return EvaluateWithoutCache(time);
        }
    }
    else
    {
        w = time;
        offset = 0.0f;
    }

    int lhs, rhs;
    FindSegment(c, w, &lhs, &rhs);
    // Weighted segments solve a cubic per call and cannot be cached as one polynomial.
    if (IsWeightedSegment(lhs, rhs))
        return EvaluateWithoutCache(time);
    BuildSegmentCache(&c, lhs, rhs, offset);
    if (repeating && !KeepCacheWithinPeriod(&c, time, lhs, period))
    {
        const T value = c.Evaluate(time);
        c.timeEnd = c.time; // empty: nothing hits, the index stays as a search hint
        return value;
    }
    return c.Evaluate(time);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float time, Cache* userCache) const
{
    Cache& c = userCache != nullptr ? *userCache : clampCache;
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    if (c.Contains(time))
        return c.Evaluate(time);
    if (n == 0)
        return Traits::Splat(0.0f);

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (time > last)
    {
        SetConstantCache(&c, last, AnimationCurveDetail::kInfinity, m_Curve[n - 1].value);
        return m_Curve[n - 1].value;
    }
    if (time < first)
    {
        SetConstantCache(&c, time - AnimationCurveDetail::kPreClampCacheLead, first, m_Curve[0].value);
        return m_Curve[0].value;
    }

    int lhs, rhs;
    FindSegment(c, time, &lhs, &rhs);
    if (IsWeightedSegment(lhs, rhs))
        return EvaluateWithoutCache(time);
    BuildSegmentCache(&c, lhs, rhs, 0.0f);
    return c.Evaluate(time);
}

// ---- Keys -----------------------------------------------------------------------------------------

template <class T>
typename AnimationCurveTpl<T>::Key AnimationCurveTpl<T>::GetKey(int index) const
{
    if (index < 0 || index >= GetKeyCount())
    {
        RaiseIndexOutOfRange("GetKey");
        return Key();
    }
    return m_Curve[index];
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetTimeRange() const
{
    if (m_Curve.empty())
        return {AnimationCurveDetail::kInfinity, -AnimationCurveDetail::kInfinity};
    return {m_Curve.front().time, m_Curve.back().time};
}

template <class T>
int AnimationCurveTpl<T>::AddKey(const Key& key)
{
    InvalidateCaches();
    const auto position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                           [](const Key& existing, float time) { return existing.time < time; });
    if (position != m_Curve.end() && !(key.time < position->time))
        return -1;
    const int index = static_cast<int>(position - m_Curve.begin());
    m_Curve.insert(position, key);
    return index;
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    if (first < 0 || last > GetKeyCount() || first > last)
        return;
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    InvalidateCaches();
}

template <class T>
void AnimationCurveTpl<T>::Assign(const Key* keys, size_t count)
{
    m_Curve.resize(count);
    std::copy(keys, keys + count, m_Curve.begin());
    InvalidateCaches();
}

template <class T>
void AnimationCurveTpl<T>::Sort()
{
    std::sort(m_Curve.begin(), m_Curve.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    InvalidateCaches();
}

template <class T>
void AnimationCurveTpl<T>::RemoveNonFiniteKeys()
{
    const auto end = std::remove_if(m_Curve.begin(), m_Curve.end(), [](const Key& key) {
        return HasAllOnesExponent(key.time) || AnimationCurveDetail::HasNonFiniteValue(key.value);
    });
    m_Curve.erase(end, m_Curve.end());
    InvalidateCaches();
}

template <class T>
void AnimationCurveTpl<T>::StretchTime(float factor)
{
    for (Key& key : m_Curve)
    {
        key.time *= factor;
        key.inSlope = key.inSlope / factor;
        key.outSlope = key.outSlope / factor;
    }
    InvalidateCaches();
}

template <class T>
void AnimationCurveTpl<T>::SetSegmentLinear(int i)
{
    if (i < 0 || i + 1 >= GetKeyCount())
        return;
    Key& left = m_Curve[i];
    Key& right = m_Curve[i + 1];
    const T slope = (left.value - right.value) / (left.time - right.time);
    left.outSlope = slope;
    right.inSlope = slope;
    InvalidateCaches();
}

template <class T>
void AnimationCurveTpl<T>::SetAllSegmentsLinear()
{
    for (int i = 0; i + 1 < GetKeyCount(); ++i)
        SetSegmentLinear(i);
}

template <class T>
void AnimationCurveTpl<T>::SetPreWrapMode(int32_t wrapMode)
{
    m_PreInfinity = WrapModeToCurveWrap(wrapMode);
    InvalidateCaches();
}

template <class T>
void AnimationCurveTpl<T>::SetPostWrapMode(int32_t wrapMode)
{
    m_PostInfinity = WrapModeToCurveWrap(wrapMode);
    InvalidateCaches();
}

template <class T>
bool AnimationCurveTpl<T>::HasWeightedKeys() const
{
    if (m_Curve.size() < 2)
        return false;
    return std::any_of(m_Curve.begin(), m_Curve.end(), [](const Key& key) { return key.weightedMode != 0; });
}

template <class T>
AnimationCurveTpl<T>* AnimationCurveTpl<T>::CreateFromKeys(const Key* keys, size_t count)
{
    AnimationCurveTpl* curve = QUARN_NEW_ARGS(AnimationCurveTpl, kMemDynamicArray, kMemDynamicArray);
    curve->Assign(keys, count);
    curve->Sort();
    return curve;
}

template <class T>
void AnimationCurveTpl<T>::DestroyCreatedCurve(AnimationCurveTpl* curve)
{
    QUARN_DELETE(curve, kMemDynamicArray);
}

// ---- Baking ---------------------------------------------------------------------------------------

namespace AnimationCurveDetail
{
// Sample indices of a key time: the nearest whole multiple of the sample period, in double so that
// large times cannot overflow an integer.
inline double SampleIndex(float time, float sampleRate)
{
    return std::floor(static_cast<double>(time) * sampleRate + 0.5);
}
} // namespace AnimationCurveDetail

template <class T>
double AnimationCurveTpl<T>::CountBakedSamples(float sampleRate) const
{
    double count = 0.0;
    for (int k = 0; k + 1 < GetKeyCount(); ++k)
    {
        if (!IsWeightedSegment(k, k + 1))
            continue;
        const double inside = AnimationCurveDetail::SampleIndex(m_Curve[k + 1].time, sampleRate) -
                              AnimationCurveDetail::SampleIndex(m_Curve[k].time, sampleRate) - 1.0;
        if (inside > 0.0)  // NaN times sample nothing
            count += inside;
    }
    return count;
}

template <class T>
bool AnimationCurveTpl<T>::BakeWeightedSegments(AnimationCurveTpl* out, float sampleRate) const
{
    out->m_Curve.clear();
    out->InvalidateCaches();
    const int n = GetKeyCount();
    if (n < 2 || !(sampleRate > 0.0f) || !IsFinite(sampleRate))
        return false;
    // Counted before anything is appended: an infinite key time counts as too many.
    const double sampleCount = CountBakedSamples(sampleRate);
    QUARN_FAIL_RETURN_IF(!(sampleCount <= kMaxBakedSampleCount), false,
                         Format("Cannot bake the curve's weighted segments at %g samples per second: they would need "
                                "%.0f samples, more than the limit of %.0f.",
                                sampleRate, sampleCount, kMaxBakedSampleCount)
                             .c_str());

    dynamic_array<Key>& baked = out->m_Curve;
    auto appendUnweighted = [&baked](Key key) {
        key.weightedMode = kWeightedModeNone;
        key.inWeight = Traits::Splat(kDefaultTangentWeight);
        key.outWeight = Traits::Splat(kDefaultTangentWeight);
        baked.push_back(key);
    };
    auto makeLastSegmentLinear = [out]() { out->SetSegmentLinear(out->GetKeyCount() - 2); };

    bool baking = false;
    for (int k = 0; k + 1 < n; ++k)
    {
        const Key& left = m_Curve[k];
        const Key& right = m_Curve[k + 1];
        if (!::IsWeightedSegment(left, right))
        {
            if (baking)
                baked.push_back(right);
            continue;
        }

        if (!baking)
        {
            for (int i = 0; i < k; ++i)
                baked.push_back(m_Curve[i]);
            Key start = left;
            start.outSlope = Traits::Splat(0.0f);
            appendUnweighted(start);
        }
        else
        {
            // left is already the last baked key, appended unchanged by the previous (unweighted)
            // segment or as its right end: its out weight must not survive into the linear pieces.
            Key& start = baked.back();
            start.weightedMode = kWeightedModeNone;
            start.inWeight = Traits::Splat(kDefaultTangentWeight);
            start.outWeight = Traits::Splat(kDefaultTangentWeight);
        }

        // Sample indices strictly inside the segment; their count was checked above.
        const double first = AnimationCurveDetail::SampleIndex(left.time, sampleRate);
        const double last = AnimationCurveDetail::SampleIndex(right.time, sampleRate);
        for (double i = first + 1.0; i < last; i += 1.0)
        {
            const float time = static_cast<float>(i) / sampleRate;
            // Far from zero, neighbouring sample times round to one float (or onto a key): equal
            // times would make the linear slope between them infinite.
            if (!(time > baked.back().time && time < right.time))
                continue;
            appendUnweighted(Key(time, Evaluate(time)));
            makeLastSegmentLinear();
        }

        appendUnweighted(right);
        makeLastSegmentLinear();
        baking = true;
    }

    out->InvalidateCaches();
    return baking;
}

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
