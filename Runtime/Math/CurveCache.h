#pragma once
// The segment an animation curve evaluated last, as a cubic polynomial in the time since the
// interval's start, so that evaluating at increasing times costs one polynomial per call.
// Owned by one evaluating thread at a time (animation jobs pass one per thread).
#include "Runtime/Math/CurveValueTraits.h"

#include <cstdint>
#include <limits>

template <class T>
struct CurveCacheTpl
{
    int32_t index = -1;  // left key of the cached segment (a search hint), -1 for none
    float time = std::numeric_limits<float>::infinity();  // start of the interval
    float timeEnd = -std::numeric_limits<float>::infinity();  // end, exclusive
    T coeff[4] = {CurveValueTraits<T>::Splat(0.0f), CurveValueTraits<T>::Splat(0.0f), CurveValueTraits<T>::Splat(0.0f),
                  CurveValueTraits<T>::Splat(0.0f)};  // cubic, quadratic, linear, constant

    // Makes every lookup miss: no t satisfies +inf <= t < timeEnd.
    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }

    bool Contains(float t) const { return time <= t && t < timeEnd; }

    T Evaluate(float t) const
    {
        const float u = t - time;
        return ((coeff[0] * u + coeff[1]) * u + coeff[2]) * u + coeff[3];
    }
};

using CurveCache = CurveCacheTpl<float>;
