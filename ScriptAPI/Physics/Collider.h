#pragma once
// QuarnEngine.Collider and its shapes (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider):
// the script wrappers of engine 3D colliders: the body holding the shape, a ray cast against this
// collider alone, and the shapes' fields. A destroyed collider raises NullReferenceException. Main
// thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Physics/PhysicsValueTypes.h"

#include <cstdint>

namespace QuarnEngine
{
class Rigidbody;

class Collider : public Component
{
    SCRIPT_CLASS(Collider, Component)

public:
    // Null without a shape and for a collider on a static actor of its own.
    ScriptRuntime::Ref<Rigidbody> get_attachedRigidbody();
    // The ray as given against this collider's shape only; false (the hit all zero) without a hit.
    bool Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance);
};

class BoxCollider : public Collider
{
    SCRIPT_CLASS(BoxCollider, Collider)

public:
    Vector3 get_center();
    void set_center(Vector3 value);
    Vector3 get_size();
    void set_size(Vector3 value);
};

class SphereCollider : public Collider
{
    SCRIPT_CLASS(SphereCollider, Collider)

public:
    Vector3 get_center();
    float get_radius();
};

class CapsuleCollider : public Collider
{
    SCRIPT_CLASS(CapsuleCollider, Collider)

public:
    Vector3 get_center();
    float get_radius();
    float get_height();
    int32_t get_direction(); // 0 X, 1 Y, 2 Z
};

class MeshCollider : public Collider
{
    SCRIPT_CLASS(MeshCollider, Collider)

public:
    ScriptRuntime::Ref<Mesh> get_sharedMesh();
    // A null or destroyed mesh sets none; an enabled collider in an active hierarchy rebuilds its shape.
    void set_sharedMesh(ScriptRuntime::Ref<Mesh> value);
};
} // namespace QuarnEngine
