#pragma once
// Animation curves as piecewise cubic polynomials, for particle modules that need a curve's first
// and second integral over a particle's normalized lifetime [0, 1]. This is the two-segment form,
// for curves of at most three keys spanning [0, 1]; PolynomialCurve8 covers the rest.
// Plain value object, any thread.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector4f.h"

#include <utility>

// A segment: c3, c2, c1, c0 of c3 u^3 + c2 u^2 + c1 u + c0 in the segment's local time u (the
// CurveCache coefficient layout). Integrated once the four floats are the u^4 .. u^1 coefficients,
// twice the u^5 .. u^2 coefficients.
struct PolynomialSegment
{
    float coeff[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// At most 3 keys, no weighted keys, and (with 2 or 3 keys) first key within 0.0001 of 0 and last
// within 0.0001 of 1.
bool IsPolynomialCurveSupported(const AnimationCurve& curve);

struct PolynomialCurve
{
    PolynomialSegment segments[2];  // [0, timeValue) and [timeValue, 1]
    float timeValue = 1.0f;
    float velocityValue = 0.0f;  // integral of segment 0 over [0, timeValue], set by DoubleIntegrate

    // False (object unchanged) when the curve is not supported.
    bool BuildFromCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    // Ranges over [0, 1]: the single integral's exactly, the double integral's by sampling at 20 times.
    std::pair<float, float> FindMinMaxIntegrated() const;
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;
};

// Which integral a polynomial form holds, which decides the power of u its coefficients start at.
enum class PolynomialIntegration
{
    Single,  // u^4 .. u^1
    Double,  // u^5 .. u^2
};

// The integrated value at four times: P0(min(t, timeValue)) + P1(max(t - timeValue, 0)), plus
// velocityValue max(t - timeValue, 0) for the double integral.
Vector4f EvaluatePolynomialCurve(const PolynomialCurve& curve, const Vector4f& times, PolynomialIntegration integration);

// The range extended by four values.
std::pair<float, float> MergeMinMax(std::pair<float, float> range, const Vector4f& values);
