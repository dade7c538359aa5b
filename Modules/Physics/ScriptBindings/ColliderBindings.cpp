// The natives of the script classes QuarnEngine.Collider, BoxCollider, SphereCollider,
// CapsuleCollider and MeshCollider: the body holding the shape, the single-collider ray cast and the
// shapes' fields. A null receiver or a destroyed collider raises NullReferenceException and does
// nothing else; a null or destroyed mesh argument sets none. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace ColliderBindings
{
// A collider held by no body answers null, without a wrapper being asked for.
ScriptingObjectPtr get_attachedRigidbody(ScriptingObjectPtr self)
{
    Rigidbody* body = GetNativeOfScriptObject<Collider>(self).GetAttachedRigidbody();
    return body != nullptr ? GetOrCreateScriptingWrapper(body) : nullptr;
}

// Tests this one collider and not the scene. The engine fills the caller's hit record in place,
// and whether it holds a hit is told by hasHit, so callers have to look at that first.
void Raycast_Injected(ScriptingObjectPtr self, const CameraRay* ray, float maxDistance, bool* hasHit,
                      RaycastHit* hitInfo)
{
    *hasHit = GetNativeOfScriptObject<Collider>(self).Raycast(ray->origin, ray->direction, maxDistance, *hitInfo);
}
} // namespace ColliderBindings

namespace BoxColliderBindings
{
// Vectors leave through a pointer to the caller's storage and not as a return value, as in the
// other _Injected getters here.
void get_center_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = GetNativeOfScriptObject<BoxCollider>(self).GetCenter();
}

void set_center_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    GetNativeOfScriptObject<BoxCollider>(self).SetCenter(*value);
}

void get_size_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = GetNativeOfScriptObject<BoxCollider>(self).GetSize();
}

// The size is handed on as it comes; a check or a limit on it would belong in SetSize, so that
// native callers get it too.
void set_size_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    GetNativeOfScriptObject<BoxCollider>(self).SetSize(*value);
}
} // namespace BoxColliderBindings

namespace SphereColliderBindings
{
void get_center_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = GetNativeOfScriptObject<SphereCollider>(self).GetCenter();
}

// Gives the radius as stored, before scaling: a sphere of 0.5 on an object scaled by 3 answers
// 0.5, while its shape has 1.5.
float get_radius(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<SphereCollider>(self).GetRadius();
}
} // namespace SphereColliderBindings

namespace CapsuleColliderBindings
{
void get_center_Injected(ScriptingObjectPtr self, Vector3f* result)
{
    *result = GetNativeOfScriptObject<CapsuleCollider>(self).GetCenter();
}

float get_radius(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<CapsuleCollider>(self).GetRadius();
}

float get_height(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<CapsuleCollider>(self).GetHeight();
}

// The direction crosses as a plain integer, with no conversion on this side.
int32_t get_direction(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<CapsuleCollider>(self).GetDirection();
}
} // namespace CapsuleColliderBindings

namespace MeshColliderBindings
{
// The collider holds a reference to the mesh, not a pointer, so it is resolved on each call before
// the wrapper is looked up.
ScriptingObjectPtr get_sharedMesh(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<MeshCollider>(self).GetSharedMesh().Resolve());
}

void set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // The receiver is resolved before the mesh argument is looked at, so a bad receiver raises
    // whatever mesh was passed.
    MeshCollider& collider = GetNativeOfScriptObject<MeshCollider>(self);
    // The null test must come first, because the pointer field is read out of the script object
    // itself. A wrapper whose native mesh is gone gives a null pointer and so ends the same way as
    // no mesh.
    Mesh* native = mesh != nullptr ? ScriptingObjectWithIntPtrField<Mesh>(mesh).GetPtr() : nullptr;
    collider.SetSharedMesh(PPtr<Mesh>(native));
}
} // namespace MeshColliderBindings
