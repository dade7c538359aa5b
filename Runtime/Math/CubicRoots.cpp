#include "Runtime/Math/CubicRoots.h"

#include <algorithm>
#include <cmath>

namespace CubicRootsDetail
{
constexpr double kCubicEpsilon = 0.0001;
constexpr float kQuadraticEpsilon = 0.00001f;
// 2 pi and 4 pi as the float constants the root formula was tuned with.
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kFourPi = 12.566370964050293;

// b t^2 + c t + d = 0 in float.
int QuadraticRoots(float b, float c, float d, float* roots)
{
    if (std::fabs(b) < kQuadraticEpsilon)
    {
        if (std::fabs(c) > kQuadraticEpsilon)
        {
            roots[0] = -d / c;
            return 1;
        }
        return 0;
    }
    const float e = c * c - 4.0f * b * d;
    if (e < 0.0f)
        return 0;
    const float root = std::sqrt(e);
    roots[0] = (root - c) / (2.0f * b);
    roots[1] = (-root - c) / (2.0f * b);
    return 2;
}
} // namespace CubicRootsDetail

int CubicRoots(double a, double b, double c, double d, float roots[3])
{
    using namespace CubicRootsDetail;
    if (std::fabs(a) < kCubicEpsilon)
        return QuadraticRoots(static_cast<float>(b), static_cast<float>(c), static_cast<float>(d), roots);

    // Depressed cubic through t = y - f.
    const double f = b / (3.0 * a);
    const double g = c / (3.0 * a) - f * f;
    const double h = g * g * g;
    const double q = d / (2.0 * a) + f * f * f - (c / a) * f / 2.0;
    const double discriminant = h + q * q;

    double r;
    if (discriminant > 0.0)
    {
        const double v = std::sqrt(discriminant) - q;
        const double l = std::cbrt(v);
        r = l == 0.0 ? -f : l - f - g / l;  // v = 0 means g = 0: the triple root -f
    }
    else if (h == 0.0)
    {
        // g = 0 and q = 0: a triple root, where the trigonometric form divides 0 by 0.
        r = -f;
    }
    else
    {
        const double sqrtMinusH = std::sqrt(-h);
        const double theta = std::acos(std::clamp(-q / sqrtMinusH, -1.0, 1.0));
        const double cubeRoot = std::pow(sqrtMinusH, 1.0 / 3.0);
        const double m = cubeRoot - g / cubeRoot;
        r = std::max({m * std::cos(theta / 3.0) - f, m * std::cos((theta + kTwoPi) / 3.0) - f,
                      m * std::cos((theta + kFourPi) / 3.0) - f});
    }
    roots[0] = static_cast<float>(r);

    // Divide out (t - r): A t^2 + B t + C remains.
    const float rf = static_cast<float>(r);
    const float af = static_cast<float>(a), bf = static_cast<float>(b), cf = static_cast<float>(c);
    const float qa = af;
    const float qb = rf * af + bf;
    const float qc = rf * bf + cf + rf * rf * af;
    if (std::fabs(qa) < kQuadraticEpsilon)
    {
        if (std::fabs(qb) > kQuadraticEpsilon)
        {
            roots[1] = -qc / qb;
            return 2;
        }
        return 1;
    }
    const float e = qb * qb - 4.0f * qa * qc;
    if (e < 0.0f)
        return 1;
    const float root = std::sqrt(e);
    roots[1] = (root - qb) / (2.0f * qa);
    roots[2] = (-root - qb) / (2.0f * qa);
    return 3;
}
