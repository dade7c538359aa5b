// The vector Euler conversion of the animation runtime: no library calls, a polynomial arctangent
// and refined reciprocal estimates, lane by lane.
#include "Runtime/Math/EulerConversion.h"

#include "Runtime/Math/EulerTerms.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/FloatMath.h"

#include <cmath>

namespace EulerConversionFast
{
// (2s)^2 below this is the same limit as |s| < 0.499999.
constexpr float kSingularityLimitSquared = 0.99999595f;

// Minimax polynomial for atan on [-1, 1]; maximum error about 1e-6 radians.
float AtanUnit(float r)
{
    const float r2 = r * r;
    float p = 0.007862508f;
    p = p * r2 - 0.037013143f;
    p = p * r2 + 0.08387136f;
    p = p * r2 - 0.13487266f;
    p = p * r2 + 0.19881524f;
    p = p * r2 - 0.3332646f;
    p = p * r2 + 0.99999946f;
    return r * p;
}

float Atan(float r)
{
    if (std::fabs(r) <= 1.0f)
        return AtanUnit(r);
    return std::copysign(kHalfPI, r) - AtanUnit(ReciprocalNewton(r));
}

float Atan2(float numerator, float denominator)
{
    const float angle = Atan(numerator * ReciprocalNewton(denominator));
    return denominator < 0.0f ? angle + std::copysign(kPI, numerator) : angle;
}

float Asin(float v)
{
    v = Clamp(v, -1.0f, 1.0f);
    return Atan(v * ReciprocalSqrtNewton(1.0f - v * v));
}

// Axes in the order they act: first-applied and last-applied axis of each order.
constexpr int kFirstAxis[kEulerOrderCount] = {0, 0, 1, 1, 2, 2};
constexpr int kLastAxis[kEulerOrderCount] = {2, 1, 0, 2, 1, 0};
} // namespace EulerConversionFast

Vector4f QuaternionToEulerFast(const Quaternionf& q, EulerOrder order)
{
    using namespace EulerConversionFast;

    EulerRegularTerms terms;
    if (!GetEulerRegularTerms(q, order, &terms))
        return Vector4f();

    Vector4f euler;
    const float twoS = 2.0f * terms.s;
    if (twoS * twoS < kSingularityLimitSquared)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const EulerAngleTerm& term = terms.angle[axis];
            euler[axis] = term.isAsin ? term.a * Asin(term.b) : Atan2(term.a, term.b);
        }
        return euler;
    }

    // Singular: the middle angle as in the regular case, the last-applied axis 0, and the
    // first-applied axis takes the whole remaining rotation about itself.
    const int orderIndex = static_cast<int>(order);
    const int first = kFirstAxis[orderIndex];
    const int last = kLastAxis[orderIndex];
    const int middle = 3 - first - last;
    const EulerAngleTerm& middleTerm = terms.angle[middle];
    euler[middle] = middleTerm.a * Asin(middleTerm.b);
    euler[last] = 0.0f;

    const float a = q[first];
    const float b = q[(first + 1) % 3];
    const float c = q[(first + 2) % 3];
    const float bc = b * b + c * c;
    euler[first] = Atan2(2.0f * a * q.w * bc, (q.w * q.w - a * a) * bc);
    return euler;
}
