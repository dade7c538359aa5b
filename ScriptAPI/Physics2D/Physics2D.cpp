/*
 * Implements the script-side 2D physics queries and settings on top of engine natives. Shorter
 * overloads fill in defaults and pass the call to the fullest one, which picks the default scene
 * and ends in an _Internal function that makes the native call. The scene's own members reach the
 * same _Internal functions with themselves as the scene. Values cross to the engine by pointer
 * casts, so the script structs must keep the same memory layout as the engine types they are cast
 * to. Static Physics2D entry points run the class initialization check before they touch a native,
 * directly or through the overload they forward to.
 */
#include "ScriptAPI/Physics2D/Physics2D.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Physics2D/Collider2D.h"

namespace QuarnEngine
{
namespace Physics2DNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Builds the binding type and the lookup string from one method token, so the two cannot drift
// apart. With get_gravity_Injected it yields the type QuarnEngine_Physics2D__get_gravity_Injected
// and the text "QuarnEngine.Physics2D::get_gravity_Injected(QuarnEngine.Vector2&)". The parameter
// list is still typed by hand and has to agree with the binding.
#define QUARN_PHYSICS2D_NATIVE(variable, method, signature)                                                           \
    InternalCall<QuarnEngine_Physics2D__##method> variable("QuarnEngine.Physics2D::" #method signature)

QUARN_PHYSICS2D_NATIVE(s_GetGravity, get_gravity_Injected, "(QuarnEngine.Vector2&)");
QUARN_PHYSICS2D_NATIVE(s_SetGravity, set_gravity_Injected, "(QuarnEngine.Vector2&)");
QUARN_PHYSICS2D_NATIVE(s_GetQueriesHitTriggers, get_queriesHitTriggers, "()");
QUARN_PHYSICS2D_NATIVE(s_GetIgnoreLayerCollision, GetIgnoreLayerCollision_Internal, "(System.Int32,System.Int32)");
QUARN_PHYSICS2D_NATIVE(s_GetRayIntersectionAll, GetRayIntersectionAll_Internal_Injected,
                       "(QuarnEngine.PhysicsScene2D&,QuarnEngine.Vector3&,QuarnEngine.Vector3&,System.Single,System.Int32)");

#undef QUARN_PHYSICS2D_NATIVE

// The same scheme for natives of the scene struct. Their signatures name the scene as an explicit
// first parameter, which the callers fill with a pointer to its handle.
#define QUARN_PHYSICS_SCENE2D_NATIVE(variable, method, signature)                                                     \
    InternalCall<QuarnEngine_PhysicsScene2D__##method> variable("QuarnEngine.PhysicsScene2D::" #method signature)

QUARN_PHYSICS_SCENE2D_NATIVE(s_Raycast, Raycast_Internal_Injected,
                             "(QuarnEngine.PhysicsScene2D&,QuarnEngine.Vector2&,QuarnEngine.Vector2&,System.Single,"
                             "QuarnEngine.ContactFilter2D&,QuarnEngine.RaycastHit2D&)");
QUARN_PHYSICS_SCENE2D_NATIVE(s_RaycastArray, RaycastArray_Internal_Injected,
                             "(QuarnEngine.PhysicsScene2D&,QuarnEngine.Vector2&,QuarnEngine.Vector2&,System.Single,"
                             "QuarnEngine.ContactFilter2D&,QuarnEngine.RaycastHit2D[])");
// Differs from the array native in its last parameter, a generic List, so the two need separate
// bindings and separate _Internal functions.
QUARN_PHYSICS_SCENE2D_NATIVE(s_RaycastList, RaycastList_Internal_Injected,
                             "(QuarnEngine.PhysicsScene2D&,QuarnEngine.Vector2&,QuarnEngine.Vector2&,System.Single,"
                             "QuarnEngine.ContactFilter2D&,System.Collections.Generic.List`1<QuarnEngine.RaycastHit2D>)");
QUARN_PHYSICS_SCENE2D_NATIVE(s_GetRayIntersectionArray, GetRayIntersectionArray_Internal_Injected,
                             "(QuarnEngine.PhysicsScene2D&,QuarnEngine.Vector3&,QuarnEngine.Vector3&,System.Single,"
                             "System.Int32,QuarnEngine.RaycastHit2D[])");

#undef QUARN_PHYSICS_SCENE2D_NATIVE

constexpr uint32_t kLayerCount = 32;

// Layers are checked as unsigned, so a negative layer is out of range too.
void CheckLayer(int32_t layer, const char* paramName)
{
    // One comparison covers both ends: 31 passes, 32 fails, and -1 converts to 4294967295 and
    // fails as well.
    if (static_cast<uint32_t>(layer) < kLayerCount)
        return;
    ScriptRuntime::Ref<System::ArgumentOutOfRangeException> exception =
        ScriptRuntime::New<System::ArgumentOutOfRangeException>();
    // The parameter name comes from the caller, so the exception points at the argument that was
    // wrong.
    exception.Get()->Ctor(System::String::FromUtf8("Layer numbers must be between 0 and 31."),
                          System::String::FromUtf8(paramName));
    ScriptRuntime::Raise(exception.Get());
}
} // namespace Physics2DNatives

void Physics2D::EnsureClassInitialized()
{
    // Makes repeated calls cheap. They do happen within one query: GetRayIntersectionAll runs this
    // check and then its _Internal function runs it again.
    if (s_ClassInitialized)
        return;
    s_ClassInitialized = true;
    // The members cache nothing of their own; the cached natives resolve on their first call.
}

Vector2 Physics2D::get_gravity()
{
    EnsureClassInitialized();
    Vector2 result{};
    // The native returns the vector through the pointer, so the local must exist before the call
    // and Vector2 must match Vector2f in memory.
    Physics2DNatives::s_GetGravity.Get()(reinterpret_cast<Vector2f*>(&result));
    return result;
}

void Physics2D::set_gravity(Vector2 value)
{
    EnsureClassInitialized();
    // Points at the by-value parameter, which lives until the native returns.
    Physics2DNatives::s_SetGravity.Get()(reinterpret_cast<const Vector2f*>(&value));
}

bool Physics2D::get_queriesHitTriggers()
{
    EnsureClassInitialized();
    return Physics2DNatives::s_GetQueriesHitTriggers.Get()();
}

bool Physics2D::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2)
{
    EnsureClassInitialized();
    // Both layers are checked before the native sees either one. The order decides the report: for
    // (-1, 40) the exception names "layer1".
    Physics2DNatives::CheckLayer(layer1, "layer1");
    Physics2DNatives::CheckLayer(layer2, "layer2");
    return Physics2DNatives::s_GetIgnoreLayerCollision.Get()(layer1, layer2);
}

// First of a chain of overloads that each add defaults: unlimited distance and the default layers
// here, an open depth range further down. The work happens in the six-argument overload, so a
// change there reaches all of the layer-mask versions.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction)
{
    return Raycast(origin, direction, Mathf::Infinity, DefaultRaycastLayers);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance)
{
    return Raycast(origin, direction, distance, DefaultRaycastLayers);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // Depth from negative to positive infinity leaves the range open at both ends. An overload
    // that takes only minDepth keeps the upper end open.
    return Raycast(origin, direction, distance, layerMask, Mathf::NegativeInfinity, Mathf::Infinity);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth)
{
    return Raycast(origin, direction, distance, layerMask, minDepth, Mathf::Infinity);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth)
{
    EnsureClassInitialized();
    // Turns the loose mask and depth values into a contact filter, since the native takes nothing
    // else. Building it also reads the current trigger setting, so a change to that setting
    // affects the next call.
    return PhysicsScene2D::Raycast_Internal(get_defaultPhysicsScene(), origin, direction, distance,
                                            ContactFilter2D::FromLayerMaskAndDepth(layerMask, minDepth, maxDepth));
}

// The overloads that take a filter use it as the caller built it; queriesHitTriggers is not
// consulted for them.
int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           ScriptRuntime::Ref<System::Array<RaycastHit2D>> results)
{
    return Raycast(origin, direction, contactFilter, results, Mathf::Infinity);
}

int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           ScriptRuntime::Ref<System::Array<RaycastHit2D>> results, float distance)
{
    EnsureClassInitialized();
    // The argument order changes on the way down: distance comes last in the public overload but
    // before the filter in the _Internal function.
    return PhysicsScene2D::RaycastArray_Internal(get_defaultPhysicsScene(), origin, direction, distance, contactFilter,
                                                 results);
}

int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           ScriptRuntime::Ref<System::Collections::Generic::List<RaycastHit2D>> results, float distance)
{
    EnsureClassInitialized();
    return PhysicsScene2D::RaycastList_Internal(get_defaultPhysicsScene(), origin, direction, distance, contactFilter,
                                                results);
}

ScriptRuntime::Ref<System::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray)
{
    return GetRayIntersectionAll(ray, Mathf::Infinity, DefaultRaycastLayers);
}

ScriptRuntime::Ref<System::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray, float distance)
{
    return GetRayIntersectionAll(ray, distance, DefaultRaycastLayers);
}

ScriptRuntime::Ref<System::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray, float distance,
                                                                                 int32_t layerMask)
{
    EnsureClassInitialized();
    // Splits the ray into origin and direction because the native takes them as two separate
    // vectors.
    return GetRayIntersectionAll_Internal(get_defaultPhysicsScene(), ray.get_origin(), ray.get_direction(), distance,
                                          layerMask);
}

// Runs the initialization check itself, so it does not depend on having been entered through the
// public overload.
ScriptRuntime::Ref<System::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll_Internal(
    PhysicsScene2D physicsScene, Vector3 origin, Vector3 direction, float distance, int32_t layerMask)
{
    EnsureClassInitialized();
    ScriptingArrayPtr hits = Physics2DNatives::s_GetRayIntersectionAll.Get()(
        &physicsScene.m_Handle, reinterpret_cast<const Vector3f*>(&origin), reinterpret_cast<const Vector3f*>(&direction),
        distance, layerMask);
    // The native hands back a bare array handle; wrapping it in a Ref gives the caller a typed
    // reference to that same array.
    return ScriptRuntime::Ref<System::Array<RaycastHit2D>>::FromObject(reinterpret_cast<System::Object*>(hits));
}

int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit2D>> results)
{
    return GetRayIntersectionNonAlloc(ray, results, Mathf::Infinity, DefaultRaycastLayers);
}

int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit2D>> results,
                                              float distance)
{
    return GetRayIntersectionNonAlloc(ray, results, distance, DefaultRaycastLayers);
}

int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit2D>> results,
                                              float distance, int32_t layerMask)
{
    EnsureClassInitialized();
    // Goes through the scene's own member rather than an _Internal function, so the static and the
    // scene versions share one path. Hits land in the caller's array and the return value is the
    // native's count.
    return get_defaultPhysicsScene().GetRayIntersection(ray, distance, results, layerMask);
}

RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // There is no initialization check here, but building the filter performs it, because it calls
    // Physics2D::get_queriesHitTriggers.
    return Raycast_Internal(
        *this, origin, direction, distance,
        ContactFilter2D::FromLayerMaskAndDepth(layerMask, Mathf::NegativeInfinity, Mathf::Infinity));
}

RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance)
{
    return Raycast(origin, direction, distance, Physics2D::DefaultRaycastLayers);
}

RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter)
{
    // Takes the filter unchanged, so trigger handling, layers and depth are all the caller's
    // choice.
    return Raycast_Internal(*this, origin, direction, distance, contactFilter);
}

int32_t PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                ScriptRuntime::Ref<System::Array<RaycastHit2D>> results)
{
    return RaycastArray_Internal(*this, origin, direction, distance, contactFilter, results);
}

int32_t PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                ScriptRuntime::Ref<System::Collections::Generic::List<RaycastHit2D>> results)
{
    return RaycastList_Internal(*this, origin, direction, distance, contactFilter, results);
}

int32_t PhysicsScene2D::GetRayIntersection(Ray ray, float distance,
                                           ScriptRuntime::Ref<System::Array<RaycastHit2D>> results, int32_t layerMask)
{
    // Reorders the arguments: results precedes layerMask in the public member and follows it in
    // the _Internal function.
    return GetRayIntersectionArray_Internal(*this, ray.get_origin(), ray.get_direction(), distance, layerMask, results);
}

int32_t PhysicsScene2D::GetRayIntersection(Ray ray, float distance,
                                           ScriptRuntime::Ref<System::Array<RaycastHit2D>> results)
{
    return GetRayIntersection(ray, distance, results, Physics2D::DefaultRaycastLayers);
}

RaycastHit2D PhysicsScene2D::Raycast_Internal(PhysicsScene2D physicsScene, Vector2 origin, Vector2 direction,
                                              float distance, ContactFilter2D contactFilter)
{
    // Starts zeroed so that no field is indeterminate if the native leaves it unwritten.
    RaycastHit2D hit{};
    // The scene is a by-value copy, so the handle's address stays valid for the whole call. The
    // global-scope qualifier on the last cast selects the engine's RaycastHit2D; without it the
    // name would mean the script struct of this namespace.
    Physics2DNatives::s_Raycast.Get()(&physicsScene.m_Handle, reinterpret_cast<const Vector2f*>(&origin),
                                      reinterpret_cast<const Vector2f*>(&direction), distance,
                                      reinterpret_cast<const ContactFilter*>(&contactFilter),
                                      reinterpret_cast<::RaycastHit2D*>(&hit));
    return hit;
}

int32_t PhysicsScene2D::RaycastArray_Internal(PhysicsScene2D physicsScene, Vector2 origin, Vector2 direction,
                                              float distance, ContactFilter2D contactFilter,
                                              ScriptRuntime::Ref<System::Array<RaycastHit2D>> results)
{
    // Passes the script array itself, so the native writes into the caller's elements. The array
    // is not checked or resized here, and the native's result is returned as it is.
    return Physics2DNatives::s_RaycastArray.Get()(
        &physicsScene.m_Handle, reinterpret_cast<const Vector2f*>(&origin),
        reinterpret_cast<const Vector2f*>(&direction), distance, reinterpret_cast<const ContactFilter*>(&contactFilter),
        reinterpret_cast<ScriptingArrayPtr>(results.GetObject()));
}

int32_t PhysicsScene2D::RaycastList_Internal(PhysicsScene2D physicsScene, Vector2 origin, Vector2 direction,
                                             float distance, ContactFilter2D contactFilter,
                                             ScriptRuntime::Ref<System::Collections::Generic::List<RaycastHit2D>> results)
{
    // The list goes over as a plain object pointer, without the cast to an array handle that the
    // array version needs.
    return Physics2DNatives::s_RaycastList.Get()(&physicsScene.m_Handle, reinterpret_cast<const Vector2f*>(&origin),
                                                 reinterpret_cast<const Vector2f*>(&direction), distance,
                                                 reinterpret_cast<const ContactFilter*>(&contactFilter),
                                                 results.GetObject());
}

int32_t PhysicsScene2D::GetRayIntersectionArray_Internal(PhysicsScene2D physicsScene, Vector3 origin,
                                                         Vector3 direction, float distance, int32_t layerMask,
                                                         ScriptRuntime::Ref<System::Array<RaycastHit2D>> results)
{
    // Ray intersections work with 3D vectors and take a bare layer mask instead of a contact
    // filter. The trigger setting and depth limits therefore play no part in what this function
    // passes on.
    return Physics2DNatives::s_GetRayIntersectionArray.Get()(
        &physicsScene.m_Handle, reinterpret_cast<const Vector3f*>(&origin),
        reinterpret_cast<const Vector3f*>(&direction), distance, layerMask,
        reinterpret_cast<ScriptingArrayPtr>(results.GetObject()));
}

// Gives the mask-based raycasts their filter. A call such as Raycast(origin, direction, 10)
// arrives here with the default layers and a depth range of minus to plus infinity.
ContactFilter2D ContactFilter2D::FromLayerMaskAndDepth(int32_t layerMask, float minDepth, float maxDepth)
{
    ContactFilter2D filter{};
    // Read from the engine on each call instead of being cached, so filters follow the setting as
    // it stands at query time.
    filter.m_UseTriggers = Physics2D::get_queriesHitTriggers();
    filter.SetLayerMask(LayerMask{layerMask});
    filter.SetDepth(minDepth, maxDepth);
    return filter;
}

ScriptRuntime::Ref<Collider2D> RaycastHit2D::get_collider() const
{
    // The hit stores the collider as an instance ID, not as a reference, so each call performs the
    // lookup again. Keep the result in a local when it is needed more than once.
    return ScriptRuntime::As<Collider2D>(Object::FindObjectFromInstanceID(collider));
}
} // namespace QuarnEngine
