#pragma once
// QuarnEngine.Physics: the 3D physics settings and the queries of the default scene as game code
// asks them: the contact offset, ray casts (a hit test, the closest hit, every hit, into the caller's
// array), line casts, capsule and sphere casts and the sphere overlap. The default scene is asked
// from the engine at every query. Where an overload leaves them out: distance +infinity, the default
// layers, the global trigger rule. Main thread.
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Physics/PhysicsValueTypes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Collider;

class Physics final : public System::Object
{
    SCRIPT_CLASS(Physics, System::Object)

public:
    // Every layer bit but bit 2 (the layer that ignores ray casts).
    static constexpr int32_t DefaultRaycastLayers = -5;

    static float get_defaultContactOffset();
    // 0 or less is refused with an error and the old value kept.
    static void set_defaultContactOffset(float value);
    static PhysicsScene get_defaultPhysicsScene();

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance);
    static bool Raycast(Vector3 origin, Vector3 direction);
    static bool Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance,
                        int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance,
                        int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance);
    static bool Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Out<RaycastHit> hitInfo);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, float maxDistance);
    static bool Raycast(Ray ray);
    static bool Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo, float maxDistance);
    static bool Raycast(Ray ray, ScriptRuntime::Out<RaycastHit> hitInfo);

    // The segment from start to end; start equal to end answers false with an all-zero hit.
    static bool Linecast(Vector3 start, Vector3 end, ScriptRuntime::Out<RaycastHit> hitInfo, int32_t layerMask,
                         QueryTriggerInteraction queryTriggerInteraction);

    // A new array at every call; empty for an unusable direction, without asking the engine.
    static ScriptRuntime::Ref<System::Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction,
                                                                     float maxDistance, int32_t layerMask,
                                                                     QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction,
                                                                     float maxDistance, int32_t layerMask);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction,
                                                                     float maxDistance);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                                                     QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance, int32_t layerMask);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> RaycastAll(Ray ray);

    // Into the caller's array from index 0; the number written, at most its length.
    static int32_t RaycastNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance,
                                   int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static int32_t RaycastNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance,
                                   int32_t layerMask);
    static int32_t RaycastNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance);
    static int32_t RaycastNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit>> results);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction,
                                   ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance,
                                   int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction,
                                   ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance,
                                   int32_t layerMask);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction,
                                   ScriptRuntime::Ref<System::Array<RaycastHit>> results, float maxDistance);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction,
                                   ScriptRuntime::Ref<System::Array<RaycastHit>> results);

    // The capsule of the two end points and the radius swept along the direction.
    static ScriptRuntime::Ref<System::Array<RaycastHit>> CapsuleCastAll(
        Vector3 point1, Vector3 point2, float radius, Vector3 direction, float maxDistance, int32_t layermask,
        QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> CapsuleCastAll(Vector3 point1, Vector3 point2, float radius,
                                                                         Vector3 direction, float maxDistance,
                                                                         int32_t layerMask);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> SphereCastAll(Vector3 origin, float radius,
                                                                        Vector3 direction, float maxDistance,
                                                                        int32_t layerMask,
                                                                        QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> SphereCastAll(Ray ray, float radius, float maxDistance,
                                                                        int32_t layerMask,
                                                                        QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> SphereCastAll(Ray ray, float radius, float maxDistance,
                                                                        int32_t layerMask);
    // A new array of every collider touching the sphere.
    static ScriptRuntime::Ref<System::Array<Collider>> OverlapSphere(Vector3 position, float radius,
                                                                      int32_t layerMask,
                                                                      QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<Collider>> OverlapSphere(Vector3 position, float radius,
                                                                      int32_t layerMask);

    static ScriptRuntime::Ref<System::Array<RaycastHit>> Internal_RaycastAll(
        PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t mask,
        QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> Query_CapsuleCastAll(
        PhysicsScene physicsScene, Vector3 p0, Vector3 p1, float radius, Vector3 direction, float maxDistance,
        int32_t mask, QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<RaycastHit>> Query_SphereCastAll(
        PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction, float maxDistance, int32_t mask,
        QueryTriggerInteraction queryTriggerInteraction);
    static ScriptRuntime::Ref<System::Array<Collider>> OverlapSphere_Internal(
        PhysicsScene physicsScene, Vector3 position, float radius, int32_t layerMask,
        QueryTriggerInteraction queryTriggerInteraction);
};
} // namespace QuarnEngine
