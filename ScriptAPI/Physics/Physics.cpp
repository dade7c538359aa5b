/*
 * Answers the script-side physics queries against the default physics scene. The many overloads
 * only fill in missing arguments and unpack rays until they reach the fullest form. From there
 * single raycasts, linecasts and the non-allocating casts go to the scene object, while the casts
 * that return arrays and the sphere overlap go through the wrappers at the end, which call the
 * engine's natives. The array casts normalize their direction first and return an empty array when
 * it has no usable length.
 */
#include "ScriptAPI/Physics/Physics.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Physics/CastDirection.h"
#include "ScriptAPI/Physics/Collider.h"

namespace QuarnEngine
{
namespace PhysicsNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;

// Makes the function type and the lookup name from one method name, so the two cannot drift apart:
// get_defaultContactOffset with "()" looks up "QuarnEngine.Physics::get_defaultContactOffset()".
// The constinit demands constant initialization, so no entry depends on the order of static
// initializers.
#define QUARN_PHYSICS_NATIVE(variable, method, signature)                                                              \
    constinit InternalCall<QuarnEngine_Physics__##method> variable("QuarnEngine.Physics::" #method signature)

QUARN_PHYSICS_NATIVE(s_GetDefaultContactOffset, get_defaultContactOffset, "()");
QUARN_PHYSICS_NATIVE(s_SetDefaultContactOffset, set_defaultContactOffset, "(System.Single)");
QUARN_PHYSICS_NATIVE(s_GetDefaultPhysicsScene, get_defaultPhysicsScene_Injected, "(QuarnEngine.PhysicsScene&)");
// Adjacent string pieces join into one signature. It takes part in the lookup name, so the
// parameter types have to be spelled exactly, without spaces after the commas.
QUARN_PHYSICS_NATIVE(s_RaycastAll, Internal_RaycastAll_Injected,
                     "(QuarnEngine.PhysicsScene&,QuarnEngine.Ray&,System.Single,System.Int32,"
                     "QuarnEngine.QueryTriggerInteraction)");
QUARN_PHYSICS_NATIVE(s_CapsuleCastAll, Query_CapsuleCastAll_Injected,
                     "(QuarnEngine.PhysicsScene&,QuarnEngine.Vector3&,QuarnEngine.Vector3&,System.Single,"
                     "QuarnEngine.Vector3&,System.Single,System.Int32,QuarnEngine.QueryTriggerInteraction)");
QUARN_PHYSICS_NATIVE(s_SphereCastAll, Query_SphereCastAll_Injected,
                     "(QuarnEngine.PhysicsScene&,QuarnEngine.Vector3&,System.Single,QuarnEngine.Vector3&,"
                     "System.Single,System.Int32,QuarnEngine.QueryTriggerInteraction)");
QUARN_PHYSICS_NATIVE(s_OverlapSphere, OverlapSphere_Internal_Injected,
                     "(QuarnEngine.PhysicsScene&,QuarnEngine.Vector3&,System.Single,System.Int32,"
                     "QuarnEngine.QueryTriggerInteraction)");

#undef QUARN_PHYSICS_NATIVE

// What the overloads without a trigger argument pass on.
constexpr QueryTriggerInteraction kUseGlobal = QueryTriggerInteraction::UseGlobal;

// Reinterprets in place and copies nothing, so the pointer is good only as long as the argument.
// The wrappers below pass their own by-value parameters, which outlive the native call.
const Vector3f* Native(const Vector3& value)
{
    return reinterpret_cast<const Vector3f*>(&value);
}

// The natives take the enum as a plain integer, although their signature strings name the enum
// type.
int32_t Rule(QueryTriggerInteraction interaction)
{
    return static_cast<int32_t>(interaction);
}

// The caller chooses T, and it has to be the element type the native really creates: RaycastHit
// for the casts, Collider for the overlap.
template <class T> Ref<System::Array<T>> ArrayFrom(ScriptingArrayPtr array)
{
    return Ref<System::Array<T>>::FromObject(reinterpret_cast<System::Object*>(array));
}
} // namespace PhysicsNatives
using namespace PhysicsNatives;

float Physics::get_defaultContactOffset()
{
    return s_GetDefaultContactOffset.Get()();
}

void Physics::set_defaultContactOffset(float value)
{
    s_SetDefaultContactOffset.Get()(value);
}

PhysicsScene Physics::get_defaultPhysicsScene()
{
    PhysicsScene scene{};
    // The native writes the handle through the pointer; the scene is zeroed first so that it
    // starts from a known value.
    s_GetDefaultPhysicsScene.Get()(&scene.m_Handle);
    return scene;
}

// --- Raycast: every form ends in the default scene's ---
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    // The scene is fetched anew on every call; no handle is cached here.
    return get_defaultPhysicsScene().Raycast(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    // A short form has to pass more arguments than it takes. That is what makes the call pick a
    // fuller overload instead of calling itself.
    return Raycast(origin, direction, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance)
{
    // Without a mask the query uses DefaultRaycastLayers, not every layer.
    return Raycast(origin, direction, maxDistance, DefaultRaycastLayers, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction)
{
    // Infinity leaves the length of the ray unlimited.
    return Raycast(origin, direction, Mathf::Infinity, DefaultRaycastLayers, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // The forms with a hit use a different overload of the scene's Raycast, the one that also
    // fills hitInfo.
    return get_defaultPhysicsScene().Raycast(origin, direction, hitInfo, maxDistance, layerMask,
                                             queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance,
                      int32_t layerMask)
{
    return Raycast(origin, direction, hitInfo, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance)
{
    return Raycast(origin, direction, hitInfo, maxDistance, DefaultRaycastLayers, kUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo)
{
    return Raycast(origin, direction, hitInfo, Mathf::Infinity, DefaultRaycastLayers, kUseGlobal);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Ray forms join the vector forms here, so a change to the vector form with all arguments
    // reaches both.
    return Raycast(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask)
{
    return Raycast(ray, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast(Ray ray, float maxDistance)
{
    return Raycast(ray, maxDistance, DefaultRaycastLayers, kUseGlobal);
}

bool Physics::Raycast(Ray ray)
{
    // Takes three steps to the scene: this form fills in the defaults, the full ray form unpacks
    // the ray, and the full vector form makes the query.
    return Raycast(ray, Mathf::Infinity, DefaultRaycastLayers, kUseGlobal);
}

bool Physics::Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    // The counterpart of the ray form above for callers that want the hit; the order of the
    // arguments stays the same, with hitInfo directly after the direction.
    return Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance, int32_t layerMask)
{
    return Raycast(ray, hitInfo, maxDistance, layerMask, kUseGlobal);
}

bool Physics::Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance)
{
    return Raycast(ray, hitInfo, maxDistance, DefaultRaycastLayers, kUseGlobal);
}

bool Physics::Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo)
{
    return Raycast(ray, hitInfo, Mathf::Infinity, DefaultRaycastLayers, kUseGlobal);
}

bool Physics::Linecast(Vector3 start, Vector3 end, ScriptRuntime::Out<RaycastHit> hitInfo, int32_t layerMask,
                       QueryTriggerInteraction queryTriggerInteraction)
{
    // The difference serves as the direction and its length as the distance limit. From (0, 0, 0)
    // to (0, 3, 4) the direction is (0, 3, 4) and the limit is 5. It is handed over without being
    // normalized.
    const Vector3 direction = end - start;
    return get_defaultPhysicsScene().Raycast(start, direction, hitInfo, direction.get_magnitude(), layerMask,
                                             queryTriggerInteraction);
}

// --- RaycastAll ---
ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction,
                                                                  float maxDistance, int32_t layerMask,
                                                                  QueryTriggerInteraction queryTriggerInteraction)
{
    // Measured once and used twice, for the check and for the division.
    const float magnitude = direction.get_magnitude();
    // A zero direction returns an empty array, not null, without calling the engine, so callers
    // can loop over the result directly. A NaN length also ends here, since its comparison is
    // false.
    if (!CastDirection::IsUsable(magnitude))
        return System::Array<RaycastHit>::New(0);
    // Dividing by the length keeps maxDistance independent of how long the given direction was:
    // (0, 0, 5) has length 5 and becomes (0, 0, 1).
    const Ray ray{origin, direction / magnitude};
    return Internal_RaycastAll(get_defaultPhysicsScene(), ray, maxDistance, layerMask, queryTriggerInteraction);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction,
                                                                  float maxDistance, int32_t layerMask)
{
    return RaycastAll(origin, direction, maxDistance, layerMask, kUseGlobal);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance)
{
    // Same defaults as the single raycast, so both forms look at the same layers when no mask is
    // given.
    return RaycastAll(origin, direction, maxDistance, DefaultRaycastLayers, kUseGlobal);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction)
{
    return RaycastAll(origin, direction, Mathf::Infinity, DefaultRaycastLayers, kUseGlobal);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                                                  QueryTriggerInteraction queryTriggerInteraction)
{
    // Goes through the vector form and therefore through its direction check: a ray with a zero
    // direction also gives an empty array.
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
{
    return RaycastAll(ray, maxDistance, layerMask, kUseGlobal);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance)
{
    return RaycastAll(ray, maxDistance, DefaultRaycastLayers, kUseGlobal);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::RaycastAll(Ray ray)
{
    return RaycastAll(ray, Mathf::Infinity, DefaultRaycastLayers, kUseGlobal);
}

// --- RaycastNonAlloc ---
int32_t Physics::RaycastNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Unpacks the ray, while the results array keeps its place behind the direction.
    return RaycastNonAlloc(ray.get_origin(), ray.get_direction(), results, maxDistance, layerMask,
                           queryTriggerInteraction);
}

int32_t Physics::RaycastNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance,
                                 int32_t layerMask)
{
    return RaycastNonAlloc(ray, results, maxDistance, layerMask, kUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance)
{
    return RaycastNonAlloc(ray, results, maxDistance, DefaultRaycastLayers, kUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit>> results)
{
    // The defaults match those of RaycastAll, so switching between the two forms does not change
    // the layers or the distance searched.
    return RaycastNonAlloc(ray, results, Mathf::Infinity, DefaultRaycastLayers, kUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction,
                                 ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Passes the caller's own array to the scene and returns the scene's integer unchanged. No
    // array is created here, and the direction goes on as given, without the length check that
    // RaycastAll makes.
    return get_defaultPhysicsScene().Raycast(origin, direction, results, maxDistance, layerMask,
                                             queryTriggerInteraction);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction,
                                 ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance,
                                 int32_t layerMask)
{
    return RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, kUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction,
                                 ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance)
{
    return RaycastNonAlloc(origin, direction, results, maxDistance, DefaultRaycastLayers, kUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction,
                                 ScriptRuntime::Ref<System::Array<RaycastHit>> results)
{
    return RaycastNonAlloc(origin, direction, results, Mathf::Infinity, DefaultRaycastLayers, kUseGlobal);
}

// --- capsule and sphere casts, the sphere overlap ---
ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::CapsuleCastAll(Vector3 point1, Vector3 point2, float radius,
                                                                      Vector3 direction, float maxDistance,
                                                                      int32_t layermask,
                                                                      QueryTriggerInteraction queryTriggerInteraction)
{
    const float magnitude = direction.get_magnitude();
    // The same rule as in RaycastAll: no usable direction means an empty array and no native call.
    // The radius and the two points are not examined here.
    if (!CastDirection::IsUsable(magnitude))
        return System::Array<RaycastHit>::New(0);
    // Only the direction is scaled to length one; the points, the radius and the distance go on as
    // given.
    return Query_CapsuleCastAll(get_defaultPhysicsScene(), point1, point2, radius, direction / magnitude,
                                maxDistance, layermask, queryTriggerInteraction);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::CapsuleCastAll(Vector3 point1, Vector3 point2, float radius,
                                                                      Vector3 direction, float maxDistance,
                                                                      int32_t layerMask)
{
    // This form asks for the distance and the mask explicitly and fills in just the trigger rule.
    return CapsuleCastAll(point1, point2, radius, direction, maxDistance, layerMask, kUseGlobal);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                                     float maxDistance, int32_t layerMask,
                                                                     QueryTriggerInteraction queryTriggerInteraction)
{
    const float magnitude = direction.get_magnitude();
    // Checked before the division below, which would otherwise divide by zero for a zero
    // direction.
    if (!CastDirection::IsUsable(magnitude))
        return System::Array<RaycastHit>::New(0);
    return Query_SphereCastAll(get_defaultPhysicsScene(), origin, radius, direction / magnitude, maxDistance,
                               layerMask, queryTriggerInteraction);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::SphereCastAll(Ray ray, float radius, float maxDistance,
                                                                     int32_t layerMask,
                                                                     QueryTriggerInteraction queryTriggerInteraction)
{
    // The radius moves between the origin and the direction here, whereas the ray forms take it
    // after the ray. Keep the order in mind when adding an overload, since radius and distance are
    // both floats and a swap would still compile.
    return SphereCastAll(ray.get_origin(), radius, ray.get_direction(), maxDistance, layerMask,
                         queryTriggerInteraction);
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::SphereCastAll(Ray ray, float radius, float maxDistance,
                                                                     int32_t layerMask)
{
    return SphereCastAll(ray, radius, maxDistance, layerMask, kUseGlobal);
}

ScriptRuntime::Ref<System::Array<Collider>> Physics::OverlapSphere(Vector3 position, float radius, int32_t layerMask,
                                                                   QueryTriggerInteraction queryTriggerInteraction)
{
    // An overlap has no direction, so there is nothing to normalize and the query always reaches
    // the native.
    return OverlapSphere_Internal(get_defaultPhysicsScene(), position, radius, layerMask, queryTriggerInteraction);
}

ScriptRuntime::Ref<System::Array<Collider>> Physics::OverlapSphere(Vector3 position, float radius, int32_t layerMask)
{
    return OverlapSphere(position, radius, layerMask, kUseGlobal);
}

// --- the natives' wrappers ---
ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::Internal_RaycastAll(
    PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t mask, QueryTriggerInteraction queryTriggerInteraction)
{
    // The scene travels as a pointer to its handle and the ray as the engine's ray type, so the
    // script's Ray must keep that type's layout. The direction is expected to be normalized
    // already, as RaycastAll does before calling this.
    return ArrayFrom<RaycastHit>(s_RaycastAll.Get()(&physicsScene.m_Handle, reinterpret_cast<const CameraRay*>(&ray),
                                                    maxDistance, mask, Rule(queryTriggerInteraction)));
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::Query_CapsuleCastAll(
    PhysicsScene physicsScene, Vector3 p0, Vector3 p1, float radius, Vector3 direction, float maxDistance, int32_t mask,
    QueryTriggerInteraction queryTriggerInteraction)
{
    // Takes the direction as it comes; CapsuleCastAll has already checked and normalized it, so a
    // new caller would have to do the same.
    return ArrayFrom<RaycastHit>(s_CapsuleCastAll.Get()(&physicsScene.m_Handle, Native(p0), Native(p1), radius,
                                                        Native(direction), maxDistance, mask,
                                                        Rule(queryTriggerInteraction)));
}

ScriptRuntime::Ref<System::Array<RaycastHit>> Physics::Query_SphereCastAll(
    PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction, float maxDistance, int32_t mask,
    QueryTriggerInteraction queryTriggerInteraction)
{
    // Relies on SphereCastAll for a direction of length one, just as the capsule wrapper relies on
    // its caller.
    return ArrayFrom<RaycastHit>(s_SphereCastAll.Get()(&physicsScene.m_Handle, Native(origin), radius,
                                                       Native(direction), maxDistance, mask,
                                                       Rule(queryTriggerInteraction)));
}

ScriptRuntime::Ref<System::Array<Collider>> Physics::OverlapSphere_Internal(
    PhysicsScene physicsScene, Vector3 position, float radius, int32_t layerMask,
    QueryTriggerInteraction queryTriggerInteraction)
{
    // The elements here are references to collider objects, unlike the casts, whose arrays hold
    // hit structs by value.
    return ArrayFrom<Collider>(s_OverlapSphere.Get()(&physicsScene.m_Handle, Native(position), radius, layerMask,
                                                     Rule(queryTriggerInteraction)));
}
} // namespace QuarnEngine
