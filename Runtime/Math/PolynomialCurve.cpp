/*
 * Turns a short animation curve into two cubics, integrates them by rescaling their coefficients
 * in place, and evaluates the result or finds its range. The order is BuildFromCurve, then one of
 * Integrate or DoubleIntegrate, then evaluation with the matching PolynomialIntegration. Each
 * integration overwrites the curve's own coefficients, so a second one on the same object would
 * scale already scaled values; build again instead.
 */
#include "Runtime/Math/PolynomialCurve.h"

#include "Runtime/Math/CubicRoots.h"

#include <algorithm>
#include <cmath>

namespace PolynomialCurveDetail
{
// How far the end keys may sit from 0 and 1 for the two-segment form.
constexpr float kEndKeyTolerance = 0.0001f;

// The integrated segment at local time u: u (or u^2) times the cubic in the stored coefficients.
float EvaluateIntegratedSegment(const PolynomialSegment& segment, float u, PolynomialIntegration integration)
{
    // The factored power of u lets one cubic serve both forms. A constant curve of 3 is stored as
    // 3 for the single integral (3u) and as 1.5 for the double (1.5u^2).
    const float* c = segment.coeff;
    const float cubic = ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
    return integration == PolynomialIntegration::Double ? cubic * u * u : cubic * u;
}

void ScaleSegment(PolynomialSegment& segment, float s3, float s2, float s1, float s0)
{
    segment.coeff[0] *= s3;
    segment.coeff[1] *= s2;
    segment.coeff[2] *= s1;
    segment.coeff[3] *= s0;
}
} // namespace PolynomialCurveDetail

bool IsPolynomialCurveSupported(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3 || curve.HasWeightedKeys())
        return false;
    // Zero or one key makes a constant, so the key's time does not matter.
    if (n < 2)
        return true;
    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(n - 1).time;
    return std::fabs(first) <= PolynomialCurveDetail::kEndKeyTolerance &&
           std::fabs(last - 1.0f) <= PolynomialCurveDetail::kEndKeyTolerance;
}

bool PolynomialCurve::BuildFromCurve(const AnimationCurve& curve, float scale)
{
    if (!IsPolynomialCurveSupported(curve))
        return false;

    *this = PolynomialCurve();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        // Both segments get the constant; timeValue keeps its default of 1.
        segments[0].coeff[3] = segments[1].coeff[3] = curve.GetKey(0).value * scale;
        return true;
    }

    for (int i = 0; i < 2; ++i)
    {
        if (i + 1 < n)
        {
            // A local cache, so the curve's own caches stay untouched.
            CurveCache cache;
            curve.BuildSegmentCache(&cache, i, i + 1, 0.0f);
            std::copy(cache.coeff, cache.coeff + 4, segments[i].coeff);
        }
        else
        {
            // Reached only for i = 1 with two keys. timeValue is then 1, so the copy contributes
            // nothing for times up to 1.
            segments[i] = segments[i - 1];
        }
    }
    timeValue = n == 3 ? curve.GetKey(1).time : 1.0f;
    // Integration is linear, so scaling the coefficients here scales both integrals as well.
    for (PolynomialSegment& segment : segments)
        for (float& c : segment.coeff)
            c *= scale;
    return true;
}

void PolynomialCurve::Integrate()
{
    // The power rule per coefficient: 4, 3, 2, 1 becomes 1, 1, 1, 1, read as u^4 + u^3 + u^2 + u.
    for (PolynomialSegment& segment : segments)
        PolynomialCurveDetail::ScaleSegment(segment, 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
}

void PolynomialCurve::DoubleIntegrate()
{
    const float* c = segments[0].coeff;  // c3, c2, c1, c0
    const float s = timeValue;
    // Must run before the scaling below, because c points into segment 0 and this formula needs
    // the unintegrated coefficients.
    velocityValue = s * (c[3] + s * (c[2] / 2.0f + s * (c[1] / 3.0f + s * c[0] / 4.0f)));
    // The factors are the power rule applied twice, such as 1/(4*5) for u^3 and 1/(1*2) for the
    // constant.
    for (PolynomialSegment& segment : segments)
        PolynomialCurveDetail::ScaleSegment(segment, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);
}

Vector4f EvaluatePolynomialCurve(const PolynomialCurve& curve, const Vector4f& times, PolynomialIntegration integration)
{
    Vector4f result;
    for (int i = 0; i < 4; ++i)
    {
        // Past timeValue, t0 stays there and segment 0 adds its full integral, while t1 is zero
        // before it. With timeValue 0.4, time 0.7 splits into 0.4 and 0.3.
        const float t0 = std::min(times[i], curve.timeValue);
        const float t1 = std::max(times[i] - curve.timeValue, 0.0f);
        float value = PolynomialCurveDetail::EvaluateIntegratedSegment(curve.segments[0], t0, integration) +
                      PolynomialCurveDetail::EvaluateIntegratedSegment(curve.segments[1], t1, integration);
        // The first integral reached at timeValue keeps adding linearly. For a constant 2 split at
        // 0.5, time 1 gives 0.25 + 0.25 + 1 * 0.5 = 1.
        if (integration == PolynomialIntegration::Double)
            value += curve.velocityValue * t1;
        result[i] = value;
    }
    return result;
}

std::pair<float, float> MergeMinMax(std::pair<float, float> range, const Vector4f& values)
{
    for (int i = 0; i < 4; ++i)
    {
        range.first = std::min(range.first, values[i]);
        range.second = std::max(range.second, values[i]);
    }
    return range;
}

std::pair<float, float> PolynomialCurve::FindMinMaxIntegrated() const
{
    std::pair<float, float> range(0.0f, 0.0f);  // the integral is 0 at t = 0
    const float starts[2] = {0.0f, timeValue};
    const float ends[2] = {timeValue, 1.0f};
    for (int i = 0; i < 2; ++i)
    {
        // Extremes lie where the derivative of the integral (the curve itself) crosses zero.
        const float* c = segments[i].coeff;
        float roots[3];
        // The factors 4, 3, 2 undo Integrate's scaling and recover the curve, so this needs the
        // singly integrated form.
        const int rootCount = CubicRoots(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        // All lanes start at the segment's end and at most three are replaced by roots, so the end
        // is always evaluated too.
        Vector4f candidates(ends[i]);
        for (int r = 0; r < rootCount; ++r)
        {
            // Roots are in the segment's local time; those outside the segment belong to no part
            // of the curve and are dropped.
            const float t = roots[r] + starts[i];
            if (t >= starts[i] && t < ends[i])
                candidates[r] = t;
        }
        range = MergeMinMax(range, EvaluatePolynomialCurve(*this, candidates, PolynomialIntegration::Single));
    }
    return range;
}

std::pair<float, float> PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    Vector4f times(0.05f, 0.10f, 0.15f, 0.20f);
    for (int group = 0; group < 5; ++group)
    {
        range = MergeMinMax(range, EvaluatePolynomialCurve(*this, times, PolynomialIntegration::Double));
        // Five groups of four step from 0.05 to 1.0 by 0.05; an extreme between two samples is
        // only approximated.
        times += Vector4f(0.2f);
    }
    return range;
}
