#include "Runtime/Math/AABB.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Tests/MathTestHelpers.h"

#include <gtest/gtest.h>

namespace AABBTests
{
TEST(AABB, TransformMovesCentreAndGrowsExtentsByAbsoluteMatrix)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));

    Matrix4x4f identity;
    EXPECT_EQ(TransformAABB(box, identity), box);

    // A quarter turn about Z swaps the x and y extents; translation moves only the centre.
    Matrix4x4f turn;
    const float s = std::sin(kHalfPI / 2);
    turn.SetTR(Vector3f(10, 0, 0), Quaternionf(0, 0, s, std::cos(kHalfPI / 2)));
    const AABB turned = TransformAABB(box, turn);
    EXPECT_TRUE(VectorNear(turned.m_Center, Vector3f(10, 1, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(turned.m_Extent, Vector3f(2, 1, 3), 1e-6f));

    // 45 degrees: each extent spreads over two axes; a mirror keeps extents positive.
    Matrix4x4f diagonal;
    diagonal.SetTRS(Vector3f::Zero, Quaternionf(0, 0, std::sin(kPI / 8), std::cos(kPI / 8)), Vector3f(-1, 1, 1));
    const AABB spread = TransformAABB(AABB(Vector3f::Zero, Vector3f(1, 1, 0)), diagonal);
    EXPECT_TRUE(VectorNear(spread.m_Extent, Vector3f(std::sqrt(2.0f), std::sqrt(2.0f), 0), 1e-6f));
}
} // namespace AABBTests
