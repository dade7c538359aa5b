#pragma once
// The value of one curve segment between two keys: cubic Hermite, or weighted cubic Bezier when
// the left key weights its out tangent or the right key its in tangent; +inf slopes hold the left
// value. Used by the curves' uncached path and by anything that samples segments directly.
#include "Runtime/Math/Keyframe.h"

#include <limits>

// The Bezier parameter s in [0, 1] at which the weighted time axis (control times 0, w0, 1 - w1,
// 1) reaches u: the closed-form root, refined by Newton steps. Falls back to 0 (u < 0.5) or 1 when
// no root lies in range.
float SolveWeightedSegmentTime(float u, float w0, float w1);

template <class T>
bool IsWeightedSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    return (lhs.weightedMode & kWeightedModeOut) != 0 || (rhs.weightedMode & kWeightedModeIn) != 0;
}

template <class T>
T HermiteSegmentValue(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    const float d = rhs.time - lhs.time;
    if (d == 0.0f)
        return lhs.value;
    const float u = (t - lhs.time) / d;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const T m0 = lhs.outSlope * d;
    const T m1 = rhs.inSlope * d;
    return lhs.value * (2.0f * u3 - 3.0f * u2 + 1.0f) + m0 * (u3 - 2.0f * u2 + u) + m1 * (u3 - u2) +
           rhs.value * (3.0f * u2 - 2.0f * u3);
}

template <class T>
T WeightedSegmentValue(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    using Traits = CurveValueTraits<T>;
    const float d = rhs.time - lhs.time;
    if (d == 0.0f)
        return lhs.value;
    const float u = (t - lhs.time) / d;
    const bool outWeighted = (lhs.weightedMode & kWeightedModeOut) != 0;
    const bool inWeighted = (rhs.weightedMode & kWeightedModeIn) != 0;

    // Each component has its own weights, so each solves its own Bezier parameter.
    T result = lhs.value;
    for (int c = 0; c < Traits::kComponentCount; ++c)
    {
        const float w0 = outWeighted ? Traits::Get(lhs.outWeight, c) : kDefaultTangentWeight;
        const float w1 = inWeighted ? Traits::Get(rhs.inWeight, c) : kDefaultTangentWeight;
        const float s = SolveWeightedSegmentTime(u, w0, w1);
        const float p0 = Traits::Get(lhs.value, c);
        const float p3 = Traits::Get(rhs.value, c);
        const float p1 = p0 + Traits::Get(lhs.outSlope, c) * d * w0;
        const float p2 = p3 - Traits::Get(rhs.inSlope, c) * d * w1;
        const float is = 1.0f - s;
        Traits::Get(result, c) = is * is * is * p0 + 3.0f * s * is * is * p1 + 3.0f * s * s * is * p2 + s * s * s * p3;
    }
    return result;
}

// The segment value with steps applied: a component whose left out-slope or right in-slope is +inf
// keeps the left key's value (a rotation steps as a whole when any component does).
template <class T>
T EvaluateSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    using Traits = CurveValueTraits<T>;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    T result = IsWeightedSegment(lhs, rhs) ? WeightedSegmentValue(lhs, rhs, t) : HermiteSegmentValue(lhs, rhs, t);

    if constexpr (Traits::kStepsAsWhole)
    {
        for (int c = 0; c < Traits::kComponentCount; ++c)
            if (Traits::Get(lhs.outSlope, c) == kInfinity || Traits::Get(rhs.inSlope, c) == kInfinity)
                return lhs.value;
    }
    else
    {
        for (int c = 0; c < Traits::kComponentCount; ++c)
            if (Traits::Get(lhs.outSlope, c) == kInfinity || Traits::Get(rhs.inSlope, c) == kInfinity)
                Traits::Get(result, c) = Traits::Get(lhs.value, c);
    }
    return result;
}
