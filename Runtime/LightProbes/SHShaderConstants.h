#pragma once
// Spherical-harmonics lighting as shaders read it: a probe's 27 coefficients (9 per colour channel)
// packed into the seven built-in vectors quarn_SHAr to quarn_SHC, and the vectors of an empty probe,
// which instanced draws without SH values take. Any thread.
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

constexpr int32_t kSHCoefficientCount = 27; // 9 per channel, red, green, blue
constexpr int32_t kSHVectorCount = 7;       // quarn_SHAr to quarn_SHC

// c[channel * 9 + n] into quarn_SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC.
void SHToShaderConstants(const float coefficients[kSHCoefficientCount], Vector4f out[kSHVectorCount]);
// The coefficients a draw without probe values takes (instanced arrays without SH bands): the
// ambient probe's, and the scene keeps no ambient probe of its own, so those of an empty probe. Any
// thread.
void GetDefaultSHCoefficients(Vector4f out[kSHVectorCount]);
