#include "Runtime/Math/AnimationCurveSegment.h"

#include <cmath>

namespace AnimationCurveSegment
{
// Coefficients below this count as zero when choosing between cubic, quadratic and linear.
constexpr float kDegenerateCoefficient = 0.001f;
// 2 pi / 3: the spacing of the three trigonometric roots.
constexpr float kThirdTurn = 2.0943952f;

// Real cube root keeping the sign, through exp/log in double precision.
float CubeRoot(float v)
{
    const double magnitude = std::exp(std::log(std::fabs(static_cast<double>(v))) / 3.0);
    return static_cast<float>(v < 0.0f ? -magnitude : magnitude);
}

bool InUnitRange(float s) { return s >= 0.0f && s <= 1.0f; }

// Newton steps on x(s) = u in double, from a root the formulas found in [0, 1]. The cubic formula
// loses most of its digits where q and the discriminant's root nearly cancel: the cube root of a
// rounding error is far larger than the error (near u = 0 with a strong out weight, s came out
// 0.006 instead of 0, so the value next to the key jumped). A step is kept only when it brings
// x(s) closer to u and stays in [0, 1].
constexpr int kPolishSteps = 4;

float Polish(float root, float u, float a, float b, float c)
{
    double s = root;
    double residual = ((a * s + b) * s + c) * s - u;
    for (int step = 0; step < kPolishSteps && residual != 0.0; ++step)
    {
        const double slope = (3.0 * a * s + 2.0 * b) * s + c;
        if (!(std::fabs(slope) > 1e-12))
            break;
        const double next = std::fmin(std::fmax(s - residual / slope, 0.0), 1.0);
        const double nextResidual = ((a * next + b) * next + c) * next - u;
        if (!(std::fabs(nextResidual) < std::fabs(residual)))
            break;
        s = next;
        residual = nextResidual;
    }
    return static_cast<float>(s);
}

float Fallback(float u) { return u < 0.5f ? 0.0f : 1.0f; }
} // namespace AnimationCurveSegment

float SolveWeightedSegmentTime(float u, float w0, float w1)
{
    using namespace AnimationCurveSegment;
    // x(s) = a s^3 + b s^2 + c s: the Bezier of control times 0, w0, 1 - w1, 1.
    const float a = 3.0f * w0 - 3.0f * (1.0f - w1) + 1.0f;
    const float b = 3.0f * (1.0f - w1) - 6.0f * w0;
    const float c = 3.0f * w0;

    if (std::fabs(a) > kDegenerateCoefficient)
    {
        // Cardano on the depressed cubic with s = y + e.
        const float e = -b / (3.0f * a);
        const float p = c / (3.0f * a) - e * e;
        const float q = e * e * e + (c * b - 3.0f * a * -u) / (6.0f * a * a);
        const float discriminant = q * q + p * p * p;
        if (discriminant >= 0.0f)
        {
            const float root = std::sqrt(discriminant);
            const float s = e + CubeRoot(q + root) + CubeRoot(q - root);
            return InUnitRange(s) ? Polish(s, u, a, b, c) : Fallback(u);
        }

        // Three real roots: take the first of them that lies in [0, 1].
        const float theta = std::atan2(std::sqrt(-discriminant), q);
        const float r = 2.0f * static_cast<float>(std::exp(std::log(static_cast<double>(std::sqrt(q * q - discriminant))) / 3.0));
        const float candidates[3] = {e + r * std::cos(theta / 3.0f), e + r * std::cos(theta / 3.0f + kThirdTurn),
                                     e + r * std::cos(theta / 3.0f - kThirdTurn)};
        for (float s : candidates)
            if (InUnitRange(s))
                return Polish(s, u, a, b, c);
        return Fallback(u);
    }

    if (std::fabs(b) > kDegenerateCoefficient)
    {
        // b s^2 + c s - u = 0.
        const float root = std::sqrt(c * c + 4.0f * b * u);
        const float s1 = (-c - root) / (2.0f * b);
        if (InUnitRange(s1))
            return Polish(s1, u, a, b, c);
        const float s2 = (root - c) / (2.0f * b);
        if (InUnitRange(s2))
            return Polish(s2, u, a, b, c);
        return Fallback(u);
    }

    if (std::fabs(c) > kDegenerateCoefficient)
        return u / c;
    return 0.0f;
}
