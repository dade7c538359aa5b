/*
 * Box and plane maths on plain float values. A box keeps only its centre and half-size, so its
 * corners are worked out on demand, and growing it goes through SetMinMax, which turns two corners
 * back into that form. Plane::Ctor fixes the sign of the distance that Raycast depends on.
 */
#include "ScriptAPI/Core/Bounds.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"
#include "ScriptAPI/Core/ValueTypeText.h"

namespace QuarnEngine
{
void Bounds::Ctor(Vector3 center, Vector3 size)
{
    m_Center = center;
    m_Extents = size * 0.5f;
}

void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    // Extents first, as the centre is built from them: min (0,0,0) and max (4,2,2) give extents
    // (2,1,1), then centre (2,1,1).
    m_Extents = (max - min) * 0.5f;
    m_Center = min + m_Extents;
}

void Bounds::Encapsulate(Vector3 point)
{
    SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
}

void Bounds::Encapsulate(Bounds bounds)
{
    Encapsulate(bounds.m_Center - bounds.m_Extents);
    Encapsulate(bounds.m_Center + bounds.m_Extents);
}

bool Bounds::Intersects(Bounds bounds) const
{
    const Vector3 min = get_min();
    const Vector3 max = get_max();
    const Vector3 otherMin = bounds.get_min();
    const Vector3 otherMax = bounds.get_max();
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y && max.y >= otherMin.y &&
           min.z <= otherMax.z && max.z >= otherMin.z;
}

bool Bounds::Equals(Bounds other) const
{
    return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents);
}

bool Bounds::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const Bounds* value = AsBoxed<Bounds>(other);
    return value != nullptr && Equals(*value);
}

int32_t Bounds::GetHashCode() const
{
    // Without the shift, a box whose centre equals its extents would always hash to 0 under the
    // xor.
    return m_Center.GetHashCode() ^ ShiftLeft(m_Extents.GetHashCode(), 2);
}
bool Bounds::op_Equality(Bounds lhs, Bounds rhs)
{
    return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents;
}
bool Bounds::op_Inequality(Bounds lhs, Bounds rhs)
{
    return !op_Equality(lhs, rhs);
}

void Plane::Ctor(Vector3 inNormal, Vector3 inPoint)
{
    m_Normal = Vector3::Normalize(inNormal);
    m_Distance = -Vector3::Dot(m_Normal, inPoint);
}

bool Plane::Raycast(Ray ray, ScriptRuntime::Out<float> enter) const
{
    const float a = Vector3::Dot(ray.get_direction(), m_Normal);
    // Solves dot(origin + t * direction, normal) + distance = 0 as t = b / a. Normal (0,1,0),
    // distance 0, origin (0,5,0) and direction (0,-1,0) give a = -1, b = -5, t = 5.
    const float b = -Vector3::Dot(ray.get_origin(), m_Normal) - m_Distance;
    // A nearly parallel ray must leave here, before the division by a.
    if (Mathf::Approximately(a, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    const float distance = b / a;
    enter = distance;
    return distance > 0.0f;
}

// Each vector goes in as its own text (the runtime formats a boxed struct by its class name).
ScriptRuntime::Ref<System::String> Bounds::ToString() const
{
    return FormatValueText(SCRIPT_STR("(center {0}, extents {1})"), m_Center.ToString(), m_Extents.ToString());
}

ScriptRuntime::Ref<System::String> Plane::ToString() const
{
    return FormatValueText(SCRIPT_STR("(normal ({0:F2}, {1:F2}, {2:F2}), distance {3:F2})"), m_Normal.x, m_Normal.y,
                           m_Normal.z, m_Distance);
}
} // namespace QuarnEngine
