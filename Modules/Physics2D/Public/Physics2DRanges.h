#pragma once
// How 2D physics objects repair their stored values: out-of-range values are clamped, never
// refused. A NaN would pass every comparison of a clamp and reach the world, so it takes the field's
// default instead; and the checks that keep NaN and infinite values from a world. Plain functions,
// any thread.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// NaN: whenNaN; below lo: lo; otherwise at most hi (infinities clamp to the nearer end).
inline float RepairedInRange(float value, float lo, float hi, float whenNaN)
{
    if (std::isnan(value))
        return whenNaN;
    return value < lo ? lo : std::min(value, hi);
}

// At most hi, then anything of 1 or less becomes 1.
inline int32_t RepairedCount(int32_t value, int32_t hi)
{
    return std::max(std::min(value, hi), 1);
}

inline bool AllFinite(const Vector2f& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y);
}

inline bool AllFinite(const Vector3f& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

inline bool AllFinite(const Quaternionf& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w);
}
