/*
 * Resolves a hit's stored instance ID to live objects and carries a scene's ray casts to the
 * engine. Each Raycast overload rejects an unusable direction, scales the rest to unit length and
 * calls its Internal_ counterpart, which turns the values into the pointers and integers the
 * native function takes. The hit accessors build on one another, from transform to body to
 * collider, and keep no result between calls.
 */
#include "ScriptAPI/Physics/PhysicsValueTypes.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"
#include "ScriptAPI/Physics/CastDirection.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Rigidbody.h"

namespace QuarnEngine
{
namespace PhysicsSceneNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The method token yields both the function type and the name looked up, so those two cannot drift
// apart; the parameter list is separate text and has to be kept in step by hand. constinit rules
// out any dependence on static initialisation order.
#define QUARN_PHYSICS_SCENE_NATIVE(variable, method, signature)                                                       \
    constinit InternalCall<QuarnEngine_PhysicsScene__##method> variable("QuarnEngine.PhysicsScene::" #method signature)

QUARN_PHYSICS_SCENE_NATIVE(s_RaycastTest, Internal_RaycastTest_Injected,
                           "(QuarnEngine.PhysicsScene&,QuarnEngine.Ray&,System.Single,System.Int32,"
                           "QuarnEngine.QueryTriggerInteraction)");
QUARN_PHYSICS_SCENE_NATIVE(s_Raycast, Internal_Raycast_Injected,
                           "(QuarnEngine.PhysicsScene&,QuarnEngine.Ray&,System.Single,QuarnEngine.RaycastHit&,"
                           "System.Int32,QuarnEngine.QueryTriggerInteraction)");
QUARN_PHYSICS_SCENE_NATIVE(s_RaycastNonAlloc, Internal_RaycastNonAlloc_Injected,
                           "(QuarnEngine.PhysicsScene&,QuarnEngine.Ray&,QuarnEngine.RaycastHit[],System.Single,"
                           "System.Int32,QuarnEngine.QueryTriggerInteraction)");

#undef QUARN_PHYSICS_SCENE_NATIVE

// Reinterprets without copying, so Ray and CameraRay must keep the same layout, and the pointer is
// good only as long as the ray passed in.
const CameraRay* NativeRay(const Ray& ray)
{
    return reinterpret_cast<const CameraRay*>(&ray);
}
} // namespace PhysicsSceneNatives

ScriptRuntime::Ref<Collider> RaycastHit::get_collider() const
{
    // Searched again at every call, so a hit kept for later can start to give null once its
    // collider is gone.
    return ScriptRuntime::As<Collider>(Object::FindObjectFromInstanceID(collider));
}

ScriptRuntime::Ref<Rigidbody> RaycastHit::get_rigidbody() const
{
    const ScriptRuntime::Ref<Collider> collider = get_collider();
    if (!collider)
        return {};
    return collider->get_attachedRigidbody();
}

ScriptRuntime::Ref<Transform> RaycastHit::get_transform() const
{
    // The body comes first: for a collider on a child of the body's object, this gives the body's
    // transform, not the child's.
    const ScriptRuntime::Ref<Rigidbody> body = get_rigidbody();
    if (body)
        return body->get_transform();
    const ScriptRuntime::Ref<Collider> collider = get_collider();
    if (collider)
        return collider->get_transform();
    return {};
}

bool PhysicsScene::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    // AsBoxed yields null for a null or differently typed object, so the test has to precede the
    // read of m_Handle.
    const PhysicsScene* scene = AsBoxed<PhysicsScene>(other);
    return scene != nullptr && scene->m_Handle == m_Handle;
}

ScriptRuntime::Ref<System::String> PhysicsScene::ToString() const
{
    // The formatter takes its arguments as objects, so the handle is boxed into a one-element
    // array; handle 3 gives "(3)".
    ScriptRuntime::Ref<System::Array<System::Object>> args = System::Array<System::Object>::New(1);
    (*args)[0] = ScriptRuntime::Box(m_Handle);
    return ScriptRuntime::FormatComposite(SCRIPT_STR("({0})").Get(), args.Get());
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction queryTriggerInteraction)
{
    // One length serves both the check and the division: direction (0, 0, 5) has magnitude 5 and
    // is sent as (0, 0, 1).
    const float magnitude = direction.get_magnitude();
    if (!CastDirection::IsUsable(magnitude))
        return false;
    return Internal_RaycastTest(*this, Ray{origin, direction / magnitude}, maxDistance, layerMask,
                                queryTriggerInteraction);
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo,
                           float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Cleared before the direction check, so that the early return does not leave an older hit in
    // the caller's variable.
    hitInfo = RaycastHit{};
    const float magnitude = direction.get_magnitude();
    if (!CastDirection::IsUsable(magnitude))
        return false;
    return Internal_Raycast(*this, Ray{origin, direction / magnitude}, maxDistance, *hitInfo, layerMask,
                            queryTriggerInteraction);
}

int32_t PhysicsScene::Raycast(Vector3 origin, Vector3 direction,
                              ScriptRuntime::Ref<System::Array<RaycastHit>> raycastHits, float maxDistance,
                              int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Returning 0 leaves the array untouched, so entries from an earlier cast may remain; only the
    // returned count tells how many are current.
    if (!CastDirection::IsUsable(direction.get_magnitude()))
        return 0;
    return Internal_RaycastNonAlloc(*this, Ray{origin, direction.get_normalized()}, raycastHits, maxDistance,
                                    layerMask, queryTriggerInteraction);
}

bool PhysicsScene::Internal_RaycastTest(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask,
                                        QueryTriggerInteraction queryTriggerInteraction)
{
    // Both pointers refer to this function's own by-value parameters, which live until the native
    // call returns.
    return PhysicsSceneNatives::s_RaycastTest.Get()(&physicsScene.m_Handle, PhysicsSceneNatives::NativeRay(ray),
                                                    maxDistance, layerMask,
                                                    static_cast<int32_t>(queryTriggerInteraction));
}

bool PhysicsScene::Internal_Raycast(PhysicsScene physicsScene, Ray ray, float maxDistance, RaycastHit& hit,
                                    int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // The native writes straight into the caller's hit through this cast, which relies on the size
    // and offsets asserted in the header; a changed field there must match the engine's struct.
    return PhysicsSceneNatives::s_Raycast.Get()(&physicsScene.m_Handle, PhysicsSceneNatives::NativeRay(ray),
                                                maxDistance, reinterpret_cast<::RaycastHit*>(&hit), layerMask,
                                                static_cast<int32_t>(queryTriggerInteraction));
}

int32_t PhysicsScene::Internal_RaycastNonAlloc(PhysicsScene physicsScene, Ray ray,
                                               ScriptRuntime::Ref<System::Array<RaycastHit>> raycastHits,
                                               float maxDistance, int32_t mask,
                                               QueryTriggerInteraction queryTriggerInteraction)
{
    // The array object itself is handed over, not a copy, so the hits land in the caller's
    // elements.
    return PhysicsSceneNatives::s_RaycastNonAlloc.Get()(
        &physicsScene.m_Handle, PhysicsSceneNatives::NativeRay(ray),
        reinterpret_cast<ScriptingArrayPtr>(raycastHits.GetObject()), maxDistance, mask,
        static_cast<int32_t>(queryTriggerInteraction));
}
} // namespace QuarnEngine
