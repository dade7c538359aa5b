/*
 * Forwards the script-side collider calls to the engine's natives. Each native is held in a static
 * entry that names it by its full managed signature, and a method fetches the function from that
 * entry and passes itself as the first argument. Vectors, rays and hits cross as reinterpreted
 * pointers, so the script structs must keep the same memory layout as the engine's. Objects that
 * come back are wrapped in typed references.
 */
#include "ScriptAPI/Physics/Collider.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Physics/Rigidbody.h"

namespace QuarnEngine
{
namespace ColliderNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Builds both the function type and the lookup name from the same words: SphereCollider with
// get_radius and "()" gives QuarnEngine_SphereCollider__get_radius and
// "QuarnEngine.SphereCollider::get_radius()". The constinit makes the entry constant-initialized,
// so it does not depend on the order of static initializers.
#define QUARN_COLLIDER_NATIVE(variable, type, method, signature)                                                       \
    constinit InternalCall<QuarnEngine_##type##__##method> variable("QuarnEngine." #type "::" #method signature)

QUARN_COLLIDER_NATIVE(s_GetAttachedRigidbody, Collider, get_attachedRigidbody, "()");
QUARN_COLLIDER_NATIVE(s_Raycast, Collider, Raycast_Injected,
                      "(QuarnEngine.Ray&,System.Single,System.Boolean&,QuarnEngine.RaycastHit&)");
QUARN_COLLIDER_NATIVE(s_BoxGetCenter, BoxCollider, get_center_Injected, "(QuarnEngine.Vector3&)");
QUARN_COLLIDER_NATIVE(s_BoxSetCenter, BoxCollider, set_center_Injected, "(QuarnEngine.Vector3&)");
QUARN_COLLIDER_NATIVE(s_BoxGetSize, BoxCollider, get_size_Injected, "(QuarnEngine.Vector3&)");
QUARN_COLLIDER_NATIVE(s_BoxSetSize, BoxCollider, set_size_Injected, "(QuarnEngine.Vector3&)");
QUARN_COLLIDER_NATIVE(s_SphereGetCenter, SphereCollider, get_center_Injected, "(QuarnEngine.Vector3&)");
QUARN_COLLIDER_NATIVE(s_SphereGetRadius, SphereCollider, get_radius, "()");
QUARN_COLLIDER_NATIVE(s_CapsuleGetCenter, CapsuleCollider, get_center_Injected, "(QuarnEngine.Vector3&)");
QUARN_COLLIDER_NATIVE(s_CapsuleGetRadius, CapsuleCollider, get_radius, "()");
QUARN_COLLIDER_NATIVE(s_CapsuleGetHeight, CapsuleCollider, get_height, "()");
QUARN_COLLIDER_NATIVE(s_CapsuleGetDirection, CapsuleCollider, get_direction, "()");
QUARN_COLLIDER_NATIVE(s_MeshGetSharedMesh, MeshCollider, get_sharedMesh, "()");
QUARN_COLLIDER_NATIVE(s_MeshSetSharedMesh, MeshCollider, set_sharedMesh, "(QuarnEngine.Mesh)");

#undef QUARN_COLLIDER_NATIVE

// A vector read through a by-reference native.
template <class Native, class Self> Vector3 ReadVector(Native& native, Self* self)
{
    // The native returns nothing and writes through the pointer, so the result is zeroed before
    // the call.
    Vector3 result{};
    native.Get()(self, reinterpret_cast<Vector3f*>(&result));
    return result;
}
} // namespace ColliderNatives
using namespace ColliderNatives;

ScriptRuntime::Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    return ScriptRuntime::Ref<Rigidbody>::FromObject(s_GetAttachedRigidbody.Get()(this));
}

bool Collider::Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance)
{
    // The native reports the hit through a pointer. Both locals start cleared, so a miss that
    // writes nothing yields false and an all-zero hit.
    bool hasHit = false;
    RaycastHit hit{};
    s_Raycast.Get()(this, reinterpret_cast<const CameraRay*>(&ray), maxDistance, &hasHit,
                    reinterpret_cast<::RaycastHit*>(&hit));
    // Assigned on a miss as well, so the caller's variable never keeps an older hit.
    hitInfo = hit;
    return hasHit;
}

Vector3 BoxCollider::get_center()
{
    return ReadVector(s_BoxGetCenter, this);
}

void BoxCollider::set_center(Vector3 value)
{
    // Points at the by-value parameter, which lives only until this call returns.
    s_BoxSetCenter.Get()(this, reinterpret_cast<const Vector3f*>(&value));
}

Vector3 BoxCollider::get_size()
{
    return ReadVector(s_BoxGetSize, this);
}

void BoxCollider::set_size(Vector3 value)
{
    s_BoxSetSize.Get()(this, reinterpret_cast<const Vector3f*>(&value));
}

Vector3 SphereCollider::get_center()
{
    return ReadVector(s_SphereGetCenter, this);
}

float SphereCollider::get_radius()
{
    return s_SphereGetRadius.Get()(this);
}

Vector3 CapsuleCollider::get_center()
{
    return ReadVector(s_CapsuleGetCenter, this);
}

float CapsuleCollider::get_radius()
{
    return s_CapsuleGetRadius.Get()(this);
}

float CapsuleCollider::get_height()
{
    return s_CapsuleGetHeight.Get()(this);
}

int32_t CapsuleCollider::get_direction()
{
    return s_CapsuleGetDirection.Get()(this);
}

ScriptRuntime::Ref<Mesh> MeshCollider::get_sharedMesh()
{
    return ScriptRuntime::Ref<Mesh>::FromObject(s_MeshGetSharedMesh.Get()(this));
}

void MeshCollider::set_sharedMesh(ScriptRuntime::Ref<Mesh> value)
{
    s_MeshSetSharedMesh.Get()(this, value.Get());
}
} // namespace QuarnEngine
