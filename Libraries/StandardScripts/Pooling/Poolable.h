#pragma once
// The prefab instance pool: a prefab whose root carries an enabled Poolable is instantiated by reusing a
// deactivated instance kept under a per-prefab container (the last child) and returned there instead of
// being destroyed; the instances' behaviours hear of reuse and return through named methods called by
// reflection. Other prefabs, and every prefab while the library's pooling switch is off, go to the engine.
// Destroy deactivates at once and finishes at the refresh scheduler's last phase. An evicted instance
// leaves the container before its deferred destroy, so nothing hands it out in the meantime. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Ostrevan
{
class Poolable : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Poolable, QuarnEngine::MonoBehaviour)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using GameObject = QuarnEngine::GameObject;
    using Transform = QuarnEngine::Transform;

    // One poolable met while a hierarchy is destroyed: its depth below the destroyed root and its
    // generation then (a later generation means it was returned meanwhile).
    struct PoolEntry
    {
        SCRIPT_STRUCT(PoolEntry)
        Ref<Poolable> component;
        int32_t depth = 0;
        int32_t generation = 0;
    };

    int32_t get_SerialNumber() { return serialNumber; }
    int32_t get_Generation() { return generation; }
    void set_Generation(int32_t value) { generation = value; }
    // The third and fourth callbacks: allow and mute the despawned message.
    void UnmuteDespawnEvent() { despawnEventMuted = false; }
    void MuteDespawnEvent() { despawnEventMuted = true; }

    // A null prefab raises ArgumentNullException (parameter "prefab").
    static Ref<GameObject> Instantiate(Ref<GameObject> prefab);
    static Ref<GameObject> Instantiate(Ref<GameObject> prefab, QuarnEngine::Vector3 position,
                                       QuarnEngine::Quaternion rotation);
    static void Destroy(Ref<GameObject> gameObject);
    static void DestroyImmediate(Ref<GameObject> gameObject);
    static void Preload(Ref<GameObject> prefab);
    static bool IsPoolingEnabled();
    static void LinkInstance(Ref<Poolable> prefab, Ref<GameObject> instance);
    static bool IsSpawnedInstance(Ref<Poolable> poolable);
    static Ref<Poolable> GetSpawnedInstance(Ref<GameObject> gameObject);
    static void SetActiveIfChanged(Ref<GameObject> gameObject, bool active);
    static bool IsActiveSelf(Ref<GameObject> gameObject) { return gameObject->get_activeSelf(); }
    // The container of a prefab's kept instances; null for a null component.
    static Ref<Transform> GetContainer(Ref<Poolable> prefab);

    // For tests: forgets the containers and destroys the roots with what they hold.
    SCRIPT_HIDDEN static void ResetForTests();

    bool keepAcrossScenes = false;
    int32_t maxPoolSize = 0;
    int32_t preloadCount = 0;
    bool preloadOnFirstUse = true;
    bool replayLifecycleMessages = true;
    bool sendPoolEvents = false;

private:
    void Awake();
    void OnDestroy();

    static Ref<GameObject> SpawnPooled(Ref<Poolable> prefab, QuarnEngine::Vector3 position,
                                       QuarnEngine::Quaternion rotation);
    static Ref<GameObject> InstantiateNew(Ref<GameObject> prefab, QuarnEngine::Vector3 position,
                                          QuarnEngine::Quaternion rotation);
    static void Despawn(Ref<Poolable> instance);
    static void SendSpawnMessages(Ref<GameObject> gameObject);
    static void SendDespawnMessages(Ref<GameObject> gameObject);
    static void SendToBehaviours(Ref<GameObject> gameObject, Ref<System::String> methodName);
    static Ref<Transform> RootFor(bool keepAcrossScenes);

    bool hasWoken = false;
    bool isDestroyed = false;
    bool despawnEventMuted = false;
    Ref<Poolable> sourcePrefab;
    int32_t serialNumber = -1;
    int32_t generation = 0;

    static inline int32_t serialCounter = 0;
    static inline Ref<Transform> sceneRoot;
    static inline Ref<Transform> persistentRoot;
    static inline Ref<System::Collections::Generic::Dictionary<Poolable, Transform>> containers;
};
} // namespace Ostrevan
