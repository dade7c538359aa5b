#pragma once
// An axis-aligned box as centre and half-extents. Plain value type, any thread.
#include "Runtime/Math/Vector3f.h"

class Matrix4x4f;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;  // half-size along each axis

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    constexpr Vector3f GetMin() const { return m_Center - m_Extent; }
    constexpr Vector3f GetMax() const { return m_Center + m_Extent; }

    friend constexpr bool operator==(const AABB& a, const AABB& b) { return a.m_Center == b.m_Center && a.m_Extent == b.m_Extent; }
};

// The smallest axis-aligned box around the transformed box: the centre moved by the matrix (with
// translation), the extents through the absolute values of the matrix's 3x3 part.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
