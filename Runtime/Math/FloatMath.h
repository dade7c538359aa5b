#pragma once
// Scalar float helpers shared by the math library: constants, clamping, bit-level tests.
#include <bit>
#include <cmath>
#include <cstdint>

constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 6.28318530717958647692f;
constexpr float kHalfPI = 1.57079632679489661923f;
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;

constexpr float Deg2Rad(float degrees) { return degrees * kDeg2Rad; }
constexpr float Rad2Deg(float radians) { return radians * kRad2Deg; }

template <class T>
constexpr T Clamp(T value, T low, T high)
{
    // Written with two comparisons so that a NaN value passes through unchanged instead of
    // picking a bound: callers that feed NaN get NaN back, which is easier to trace.
    return value < low ? low : (value > high ? high : value);
}

constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// True for infinities and NaN: the exponent bits are all ones. Stays correct under -ffast-math,
// where std::isfinite may be folded away.
inline bool HasAllOnesExponent(float value) { return (std::bit_cast<uint32_t>(value) & 0x7F800000u) == 0x7F800000u; }
inline bool IsFinite(float value) { return !HasAllOnesExponent(value); }

inline bool CompareApproximately(float a, float b, float epsilon = 0.000001f) { return std::fabs(a - b) <= epsilon; }

// Round half up, as floor(x + 0.5): the rounding the engine's stored key times and colours use.
inline float RoundHalfUp(float value) { return std::floor(value + 0.5f); }
