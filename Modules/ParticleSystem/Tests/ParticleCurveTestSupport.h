#pragma once
// Keys for the particle value tests.
#include "Runtime/Math/Keyframe.h"

namespace ParticleCurveTestSupport
{
inline Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}
} // namespace ParticleCurveTestSupport
