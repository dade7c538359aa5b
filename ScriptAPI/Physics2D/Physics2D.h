#pragma once
// QuarnEngine.Physics2D: the engine's 2D physics settings as game code reads and changes them:
// gravity, whether queries report trigger colliders, and the layer collision matrix. Every member
// asks the engine's 2D physics settings afresh. Main thread.
#include "ScriptAPI/Physics2D/Physics2DValueTypes.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Physics2D final : public System::Object
{
    SCRIPT_CLASS(Physics2D, System::Object)

public:
    // Every layer bit but bit 2 (the layer that ignores ray casts).
    static constexpr int32_t DefaultRaycastLayers = -5;

    static Vector2 get_gravity();
    // Replaces the gravity of the next simulation steps; a NaN or infinite component is refused
    // with a warning and the old gravity kept.
    static void set_gravity(Vector2 value);
    static bool get_queriesHitTriggers();
    // True when collisions between the two layers are switched off. A layer outside 0..31 raises
    // ArgumentOutOfRangeException for it (the first layer is checked first).
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);

    // The default scene (handle 0), made without asking the engine.
    static PhysicsScene2D get_defaultPhysicsScene() { return PhysicsScene2D{0}; }
    // The nearest hit in the default scene (all zero for none); distance +infinity, the default
    // layers and any depth where an overload leaves them out.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    // The filter goes to the engine unchanged; the number of hits written.
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           ScriptRuntime::Ref<System::Array<RaycastHit2D>> results);
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           ScriptRuntime::Ref<System::Array<RaycastHit2D>> results, float distance);
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           ScriptRuntime::Ref<System::Collections::Generic::List<RaycastHit2D>> results,
                           float distance);
    // A fresh array of every collider the 3D ray crosses in the default scene, in the ray's order.
    static ScriptRuntime::Ref<System::Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray);
    static ScriptRuntime::Ref<System::Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray, float distance);
    static ScriptRuntime::Ref<System::Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray, float distance,
                                                                                 int32_t layerMask);
    static ScriptRuntime::Ref<System::Array<RaycastHit2D>> GetRayIntersectionAll_Internal(
        PhysicsScene2D physicsScene, Vector3 origin, Vector3 direction, float distance, int32_t layerMask);
    // Into the caller's array; the number written.
    static int32_t GetRayIntersectionNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit2D>> results);
    static int32_t GetRayIntersectionNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit2D>> results,
                                              float distance);
    static int32_t GetRayIntersectionNonAlloc(Ray ray, ScriptRuntime::Ref<System::Array<RaycastHit2D>> results,
                                              float distance, int32_t layerMask);

private:
    // The class's one-time initialisation, run by every static member first (the runtime has no
    // static constructors).
    static void EnsureClassInitialized();
    static inline bool s_ClassInitialized = false;
};
} // namespace QuarnEngine
