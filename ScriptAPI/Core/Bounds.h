#pragma once
// QuarnEngine.Bounds (an axis-aligned box as centre and half-size: 24 bytes) and QuarnEngine.Plane (a unit
// normal and a signed distance: 16 bytes) with its ray test. Vector arithmetic is Vector3's; == is its
// tolerant equality, Equals its exact one. Plain values, any thread.
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Bounds
{
    SCRIPT_STRUCT(Bounds)
    Vector3 m_Center;
    Vector3 m_Extents;

    void Ctor(Vector3 center, Vector3 size);
    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const { return m_Extents * 2.0f; }
    void set_size(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    Vector3 get_max() const { return m_Center + m_Extents; }
    void SetMinMax(Vector3 min, Vector3 max);
    void Encapsulate(Vector3 point);
    void Encapsulate(Bounds bounds);
    // Touching faces intersect.
    bool Intersects(Bounds bounds) const;
    bool Equals(Bounds other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static bool op_Equality(Bounds lhs, Bounds rhs);
    static bool op_Inequality(Bounds lhs, Bounds rhs);

    friend bool operator==(Bounds a, Bounds b) { return op_Equality(a, b); }
    friend bool operator!=(Bounds a, Bounds b) { return op_Inequality(a, b); }
};

struct Plane
{
    SCRIPT_STRUCT(Plane)
    Vector3 m_Normal;
    float m_Distance;

    // The normal is normalised; the plane passes through inPoint.
    void Ctor(Vector3 inNormal, Vector3 inPoint);
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    ScriptRuntime::Ref<System::String> ToString() const;
    // True when the ray meets the plane in front of its origin; enter is the distance along the ray
    // (negative behind the origin, 0 for a ray parallel to the plane).
    bool Raycast(Ray ray, ScriptRuntime::Out<float> enter) const;
};
} // namespace QuarnEngine
