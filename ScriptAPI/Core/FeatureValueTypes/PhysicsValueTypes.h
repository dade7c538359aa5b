#pragma once
// The 3D physics module's value types that script code passes by value and the 3D physics natives
// fill byte for byte: the scene handle and the ray-cast hit. Their members are the ones that work on
// the fields alone; the queries wait for the 3D physics script API. Plain values, any thread.
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
// One 3D physics world, by its handle.
struct PhysicsScene
{
    SCRIPT_STRUCT(PhysicsScene)
    int32_t m_Handle;

    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(PhysicsScene other) const { return m_Handle == other.m_Handle; }
    // False for null and for anything but a boxed PhysicsScene.
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    ScriptRuntime::Ref<System::String> ToString() const; // "(handle)"
    static bool op_Equality(PhysicsScene lhs, PhysicsScene rhs) { return lhs.m_Handle == rhs.m_Handle; }
    static bool op_Inequality(PhysicsScene lhs, PhysicsScene rhs) { return lhs.m_Handle != rhs.m_Handle; }
};
static_assert(sizeof(PhysicsScene) == 4);

// One hit of a 3D ray or shape cast.
struct RaycastHit
{
    SCRIPT_STRUCT(RaycastHit)
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID;           // the hit triangle of a mesh collider
    float m_Distance;
    Vector2 m_TextureCoord;     // at the hit, for mesh colliders
    int32_t m_Collider;         // instance ID of the hit collider

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
};
static_assert(sizeof(RaycastHit) == 44);
static_assert(offsetof(RaycastHit, m_Normal) == 12 && offsetof(RaycastHit, m_FaceID) == 24 &&
              offsetof(RaycastHit, m_Distance) == 28 && offsetof(RaycastHit, m_TextureCoord) == 32 &&
              offsetof(RaycastHit, m_Collider) == 40);
} // namespace QuarnEngine
