/*
 * Converts an animation curve into up to eight cubic segments, integrates them in place and
 * evaluates them with per-segment start values. Callers build, run one of Integrate or
 * DoubleIntegrate, then evaluate with the matching PolynomialIntegration. Both integrations first
 * sum over the raw coefficients and then overwrite them, so neither can follow the other without a
 * new build. The range searches evaluate the integrated form, starting from the 0 it has at time
 * 0.
 */
#include "Runtime/Math/PolynomialCurve8.h"

#include "Runtime/Math/CubicRoots.h"

#include <algorithm>

namespace PolynomialCurve8Detail
{
bool LoopsOrPingPongs(int32_t wrapMode)
{
    return wrapMode == static_cast<int32_t>(WrapMode::PingPong) || wrapMode == static_cast<int32_t>(WrapMode::Loop);
}

// Valid only on coefficients not yet scaled by an integration.
float SegmentIntegral(const PolynomialSegment& segment, float d)
{
    // Integral over [0, d] of c3 u^3 + c2 u^2 + c1 u + c0.
    const float* c = segment.coeff;
    return d * (c[3] + d * (c[2] / 2.0f + d * (c[1] / 3.0f + d * c[0] / 4.0f)));
}

// On integrated coefficients this is the integral with a factor u (single) or u^2 (double) taken
// out, which the caller multiplies back in.
float Polynomial(const PolynomialSegment& segment, float u)
{
    const float* c = segment.coeff;
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}

void ScaleSegment(PolynomialSegment& segment, float s3, float s2, float s1, float s0)
{
    segment.coeff[0] *= s3;
    segment.coeff[1] *= s2;
    segment.coeff[2] *= s1;
    segment.coeff[3] *= s0;
}

PolynomialSegment ConstantSegment(float value)
{
    PolynomialSegment segment;
    segment.coeff[3] = value;
    return segment;
}
} // namespace PolynomialCurve8Detail

PolynomialCurve8Support GetPolynomialCurve8Support(const AnimationCurve& curve)
{
    using PolynomialCurve8Detail::LoopsOrPingPongs;
    const int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return PolynomialCurve8Support::Supported;

    // Counts the segments BuildFromCurve needs for two or more keys. Keys at 0.2, 0.5 and 0.8 need
    // four: a constant up to 0.2, two cubics, and a constant after 0.8.
    int segments;
    if (curve.GetKey(0).time == 0.0f)
    {
        segments = keyCount - 1;
    }
    else
    {
        // A looping or ping-ponging curve is not constant before its first key, so a constant
        // lead-in segment would not match it. The same holds after the last key.
        if (LoopsOrPingPongs(curve.GetPreWrapMode()))
            return PolynomialCurve8Support::FirstKeyNotAtZeroWithWrap;
        segments = keyCount;
    }
    if (curve.GetKey(keyCount - 1).time != 1.0f)
    {
        if (LoopsOrPingPongs(curve.GetPostWrapMode()))
            return PolynomialCurve8Support::LastKeyNotAtOneWithWrap;
        segments += 1;
    }
    return segments <= PolynomialCurve8::kMaxSegments ? PolynomialCurve8Support::Supported
                                                       : PolynomialCurve8Support::TooManySegments;
}

bool PolynomialCurve8::BuildFromCurve(const AnimationCurve& curve, float scale)
{
    using PolynomialCurve8Detail::ConstantSegment;
    *this = PolynomialCurve8();
    segmentCount = 1;
    times[0] = kLastSegmentEnd;

    const int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
    {
        // An empty curve counts as the constant 1, so only the scale remains.
        segments[0] = ConstantSegment(scale);
        return true;
    }
    if (keyCount == 1)
    {
        segments[0] = ConstantSegment(curve.GetKey(0).value * scale);
        return true;
    }

    int count = 0;
    const Keyframe first = curve.GetKey(0);
    // Times are compared exactly here, as in GetPolynomialCurve8Support, so both agree on whether
    // a constant segment is added.
    if (first.time != 0.0f)
    {
        segments[count] = ConstantSegment(first.value);
        times[count] = first.time;
        ++count;
    }
    for (int i = 0; i + 1 < keyCount && count < kMaxSegments; ++i)
    {
        CurveCache cache;  // local, so the curve's own caches stay untouched
        // The cubic is in time local to key i, which is also where the previous segment ends;
        // evaluation relies on this when it subtracts that end time.
        curve.BuildSegmentCache(&cache, i, i + 1, 0.0f);
        std::copy(cache.coeff, cache.coeff + 4, segments[count].coeff);
        times[count] = curve.GetKey(i + 1).time;
        ++count;
    }
    const Keyframe last = curve.GetKey(keyCount - 1);
    if (last.time != 1.0f && count < kMaxSegments)
    {
        segments[count] = ConstantSegment(last.value);
        ++count;
    }
    segmentCount = count;
    // Replaces the last key's time, or fills the entry the trailing constant left unset. At least
    // two keys reach this point, so count is at least 1.
    times[count - 1] = kLastSegmentEnd;

    for (int i = 0; i < segmentCount; ++i)
        for (float& c : segments[i].coeff)
            c *= scale;
    return true;
}

void PolynomialCurve8::Integrate()
{
    float sum = 0.0f;
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // A running sum: each segment stores the area of those before it. For a constant 2 split
        // at 0.5 the entries are 0 and 1. The last segment's own area is never needed.
        integrationCache[i] = sum;
        if (i + 1 < segmentCount)
            sum += PolynomialCurve8Detail::SegmentIntegral(segments[i], times[i] - start);
        start = times[i];
    }
    // Only after the loop above, since SegmentIntegral needs the raw coefficients.
    for (PolynomialSegment& segment : segments)
        PolynomialCurve8Detail::ScaleSegment(segment, 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
}

void PolynomialCurve8::DoubleIntegrate()
{
    using namespace PolynomialCurve8Detail;
    float sum = 0.0f;
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        integrationCache[i] = sum;
        if (i + 1 < segmentCount)
            sum += SegmentIntegral(segments[i], times[i] - start);
        start = times[i];
    }

    // Sits between the two passes on purpose: the velocities above need raw coefficients, the
    // positions below the u^5 .. u^2 ones.
    for (PolynomialSegment& segment : segments)
        ScaleSegment(segment, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);

    float sum2 = 0.0f;
    start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegrationCache[i] = sum2;
        const float d = std::max(times[i] - start, 0.0f);
        // Start velocity times duration plus the segment's own double integral. For the constant 2
        // split at 0.5, the second entry is 0 * 0.5 + 1 * 0.25 = 0.25.
        sum2 += integrationCache[i] * d + Polynomial(segments[i], d) * d * d;
        start = times[i];
    }
}

Vector4f EvaluatePolynomialCurve8(const PolynomialCurve8& curve, const Vector4f& times, PolynomialIntegration integration)
{
    Vector4f result;
    // Keeps the index inside the arrays whatever segmentCount holds.
    const int count = std::clamp(static_cast<int>(curve.segmentCount), 1, PolynomialCurve8::kMaxSegments);
    for (int lane = 0; lane < 4; ++lane)
    {
        const float t = times[lane];
        int i = 0;
        // A time equal to an end stays in the earlier segment. With ends 0.3, 0.6 and 1.01, time
        // 0.6 picks segment 1 at u = 0.3.
        while (i + 1 < count && curve.times[i] < t)
            ++i;
        const float u = t - (i == 0 ? 0.0f : curve.times[i - 1]);
        const float p = PolynomialCurve8Detail::Polynomial(curve.segments[i], u);
        if (integration == PolynomialIntegration::Double)
            // The velocity at the segment's start carries on linearly through the segment.
            result[lane] = curve.doubleIntegrationCache[i] + curve.integrationCache[i] * u + p * u * u;
        else
            result[lane] = curve.integrationCache[i] + p * u;
    }
    return result;
}

std::pair<float, float> PolynomialCurve8::FindMinMaxIntegrated() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // The last segment nominally ends at 1.01; the range is over the lifetime [0, 1].
        const float end = std::min(times[i], 1.0f);
        // Skips segments that are empty or start at 1 or later.
        if (start < end)
        {
            const float* c = segments[i].coeff;
            float roots[3];
            // Undoes Integrate's scaling to get the curve back; its zeros are where the integral
            // turns. The cached start value is a constant and does not move them.
            const int rootCount = CubicRoots(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
            // Lanes without a root inside the segment keep its end, so the boundary value is
            // always covered.
            Vector4f candidates(end);
            for (int r = 0; r < rootCount; ++r)
            {
                const float t = roots[r] + start;
                if (t >= start && t < end)
                    candidates[r] = t;
            }
            range = MergeMinMax(range, EvaluatePolynomialCurve8(*this, candidates, PolynomialIntegration::Single));
        }
        start = times[i];
    }
    return range;
}

std::pair<float, float> PolynomialCurve8::FindMinMaxDoubleIntegrated() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    // Twenty samples from 0.05 to 1.0, so the range is approximate between them; time 0 is covered
    // by the initial 0.
    Vector4f sampleTimes(0.05f, 0.10f, 0.15f, 0.20f);
    for (int group = 0; group < 5; ++group)
    {
        range = MergeMinMax(range, EvaluatePolynomialCurve8(*this, sampleTimes, PolynomialIntegration::Double));
        sampleTimes += Vector4f(0.2f);
    }
    return range;
}
