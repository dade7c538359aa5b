#pragma once
// The up-to-eight-segment polynomial form of an animation curve, for curves the two-segment form
// cannot hold: each key pair becomes a cubic, with constant segments before the first and after
// the last key. Integration fills per-segment start values. Plain value object, any thread.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PolynomialCurve.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>
#include <utility>

enum class PolynomialCurve8Support : int32_t
{
    Supported = 0,
    FirstKeyNotAtZeroWithWrap = 1,  // pre-wrap loops or ping-pongs
    LastKeyNotAtOneWithWrap = 2,    // post-wrap loops or ping-pongs
    TooManySegments = 3,
};

PolynomialCurve8Support GetPolynomialCurve8Support(const AnimationCurve& curve);

struct PolynomialCurve8
{
    static constexpr int kMaxSegments = 8;
    // End time of the last segment: a little past 1, so a lifetime of exactly 1 stays inside it.
    static constexpr float kLastSegmentEnd = 1.01f;

    PolynomialSegment segments[kMaxSegments];
    float integrationCache[kMaxSegments] = {};        // single integral at each segment's start
    float doubleIntegrationCache[kMaxSegments] = {};  // double integral at each segment's start
    float times[kMaxSegments] = {};                   // end time of each segment
    int32_t segmentCount = 1;

    // Always true. Callers check GetPolynomialCurve8Support first; a curve that would need more
    // segments is cut at eight rather than overflowing.
    bool BuildFromCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    std::pair<float, float> FindMinMaxIntegrated() const;
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;
};

// The integrated curve at four times: per time the first segment whose end time is at least the
// time (the last for later times), at local time u = t - start. Single: integrationCache + P(u).
// Double: doubleIntegrationCache + integrationCache u + P(u), the start velocity carried along.
Vector4f EvaluatePolynomialCurve8(const PolynomialCurve8& curve, const Vector4f& times, PolynomialIntegration integration);
