#pragma once
// The regular (non-singular) Euler formulas of each rotation order as data: for each axis either
// atan2(numerator, denominator) or sign * asin(argument). Shared by the scalar and the vector
// conversion, which differ only in how they evaluate the terms and in the singular case.
#include "Runtime/Math/EulerOrder.h"
#include "Runtime/Math/Quaternionf.h"

struct EulerAngleTerm
{
    bool isAsin = false;
    float a = 0.0f;  // atan2: numerator; asin: sign
    float b = 0.0f;  // atan2: denominator; asin: argument (2s)
};

struct EulerRegularTerms
{
    float s = 0.0f;  // the value whose magnitude decides between the regular and the singular case
    EulerAngleTerm angle[3];  // x, y, z
};

// False for orders outside 0..5. The sums of squares are written out (w^2 - x^2 - y^2 + z^2, not
// 1 - 2(x^2 + y^2)) because a quaternion that is not of unit length must give the same angles as
// the data it was made from expects.
bool GetEulerRegularTerms(const Quaternionf& q, EulerOrder order, EulerRegularTerms* terms);

// |s| below this float (bits 3EFFFFDE) takes the regular formulas.
constexpr float kEulerSingularityLimit = 0.499999f;
