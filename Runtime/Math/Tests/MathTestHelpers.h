#pragma once
// Comparisons shared by the math tests: rotations are compared as rotations (q and -q are the same
// rotation), vectors and matrices element-wise within a tolerance.
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const Vector3f& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Quaternionf& q)
{
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

// |dot| of two unit quaternions is 1 exactly when they are the same rotation.
inline testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5f)
{
    const float d = std::fabs(Dot(a, b)) / (Magnitude(a) * Magnitude(b));
    if (1.0f - d <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " and " << b << " differ as rotations (|cos| = " << d << ")";
}

inline testing::AssertionResult VectorNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return testing::AssertionFailure() << a << " != " << b << " (tolerance " << tolerance << ")";
    return testing::AssertionSuccess();
}

inline testing::AssertionResult QuaternionNear(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return testing::AssertionFailure() << a << " != " << b << " (tolerance " << tolerance << ")";
    return testing::AssertionSuccess();
}

inline testing::AssertionResult Matrix3x3Near(const Matrix3x3f& a, const Matrix3x3f& b, float tolerance)
{
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return testing::AssertionFailure() << "element " << i << ": " << a[i] << " != " << b[i];
    return testing::AssertionSuccess();
}
