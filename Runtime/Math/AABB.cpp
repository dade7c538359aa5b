/*
 * Transforms a box without visiting its eight corners: absolute matrix entries sum each axis's
 * largest reach, so opposite signs cannot cancel.
 */
#include "Runtime/Math/AABB.h"

#include "Runtime/Math/Matrix4x4f.h"

#include <cmath>

AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    Vector3f extent;
    for (int r = 0; r < 3; ++r)
        extent[r] = std::fabs(matrix.Get(r, 0)) * box.m_Extent.x + std::fabs(matrix.Get(r, 1)) * box.m_Extent.y +
                    std::fabs(matrix.Get(r, 2)) * box.m_Extent.z;
    return AABB(matrix.MultiplyPoint3(box.m_Center), extent);
}
