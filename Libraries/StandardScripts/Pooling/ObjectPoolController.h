#pragma once
// The static pool manager game code calls instead of the engine's instantiate and destroy: a prefab whose
// root carries PoolableObject gets one ObjectPool (found by the prefab's instance ID), whose released
// instances are handed out again; other prefabs go straight to the engine. Destroy returns pooled objects
// (nested pooled ones first) and destroys the rest through the engine. A null prefab or game object
// raises NullReferenceException. Main thread.
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

namespace Ostrevan
{
class ObjectPoolController : public System::Object
{
    SCRIPT_CLASS(ObjectPoolController, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using GameObject = QuarnEngine::GameObject;
    using Transform = QuarnEngine::Transform;
    using Vector3 = QuarnEngine::Vector3;
    using Quaternion = QuarnEngine::Quaternion;

    // At the prefab's own pose for a reused instance; a new one at the origin with identity rotation.
    static Ref<GameObject> Instantiate(Ref<GameObject> prefab, Ref<Transform> parent);
    static Ref<GameObject> Instantiate(Ref<GameObject> prefab, Vector3 position, Quaternion rotation,
                                       Ref<Transform> parent);
    SCRIPT_HIDDEN static Ref<GameObject> Instantiate(Ref<GameObject> prefab, ObjectPool::OptionalPosition position,
                                                     ObjectPool::OptionalRotation rotation, Ref<Transform> parent);
    // The engine's copy without its pool component, which goes at once (a copy the pool never made
    // must not look like a pooled object to a Destroy in the same frame).
    static Ref<GameObject> InstantiateWithoutPool(Ref<GameObject> prefab, Ref<Transform> parent);
    static Ref<GameObject> InstantiateWithoutPool(Ref<GameObject> prefab, Vector3 position, Quaternion rotation,
                                                  Ref<Transform> parent);
    // True when the object went back to its pool (or was destroyed at once), false when the engine's
    // deferred destroy was asked for.
    static bool Destroy(Ref<GameObject> obj);
    static bool DestroyImmediate(Ref<GameObject> obj);
    // Fills the prefab's pool up to its warm count of released instances.
    static void Preload(Ref<GameObject> prefab);
    static bool get_IsDuringPreload() { return IsDuringPreload; }

    static Ref<ObjectPool> GetPool(Ref<PoolableObject> prefabPoolable);
    static bool DestroyHierarchy(Ref<Transform> root, bool immediate);
    static void SendPoolMessage(Ref<GameObject> target, Ref<System::String> methodName, bool includeChildren,
                                bool includeInactive, bool invokeDirectly);
    // The warning of a pool message sent as an engine message to an object inactive in the hierarchy.
    SCRIPT_HIDDEN static void WarnIfMessageCannotArrive(Ref<GameObject> target, Ref<System::String> methodName);
    // The parents of the pools' containers, found by name or made on first need.
    static Ref<Transform> RootFor(bool keepAcrossScenes);

    static int32_t NextSerialNumber() { return ++serialCounter; }
    static bool get_IsDuringInstantiate() { return isDuringInstantiate; }
    static void set_IsDuringInstantiate(bool value) { isDuringInstantiate = value; }

    // For tests: forgets every pool and destroys the roots with what they hold.
    SCRIPT_HIDDEN static void ResetForTests();

private:
    static inline Ref<Transform> sceneRoot;
    static inline Ref<Transform> persistentRoot;
    static inline bool IsDuringPreload = false;
    static inline int32_t serialCounter = 0;
    static inline bool isDuringInstantiate = false;
    static inline Ref<System::Collections::Generic::Dictionary<int32_t, ObjectPool>> pools;
};
} // namespace Ostrevan
