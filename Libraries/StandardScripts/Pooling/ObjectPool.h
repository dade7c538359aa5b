#pragma once
// The object pool of one prefab whose root carries PoolableObject: every instance it made (released ones
// sit deactivated under a hidden container and are handed out again), and the pool component each
// instance carries with its serial number, use count and released state. ObjectPoolController finds the
// pool of a prefab and is what game code calls. Main thread.
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/Nullable.h"

#include <cstdint>
#include <memory>

class RecordedBroadcast;

namespace Ostrevan
{
class PoolableObject;

class ObjectPool : public System::Object
{
    SCRIPT_CLASS(ObjectPool, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using OptionalPosition = System::Nullable<QuarnEngine::Vector3>;
    using OptionalRotation = System::Nullable<QuarnEngine::Quaternion>;

    void Ctor(Ref<QuarnEngine::GameObject> prefab);
    // The container of released instances, made (again) when missing or destroyed.
    Ref<QuarnEngine::Transform> get_PoolRoot();
    int32_t get_Count();
    // (Optional pose values are C++ only: the registration cannot map Nullable parameters.)
    // A released instance placed at the pose (else the prefab's), or a new one while below capacity;
    // null when the pool is full.
    SCRIPT_HIDDEN Ref<QuarnEngine::GameObject> GetPooledInstance(OptionalPosition position, OptionalRotation rotation, bool activate,
                                                   Ref<QuarnEngine::Transform> parent);
    SCRIPT_HIDDEN Ref<PoolableObject> CreatePooledInstance(OptionalPosition position, OptionalRotation rotation, bool activate,
                                             bool release);
    void Remove(Ref<PoolableObject> instance);
    // Releases every live instance in use; how many.
    int32_t ReleaseAll();

    Ref<QuarnEngine::GameObject> get_Prefab() { return prefab; }
    Ref<PoolableObject> get_PrefabPoolable() { return prefabPoolable; }

private:
    void EnsureInstances();

    Ref<System::Collections::Generic::List<PoolableObject>> instances;
    Ref<QuarnEngine::GameObject> prefab;
    Ref<PoolableObject> prefabPoolable;
    Ref<QuarnEngine::Transform> poolRoot;
};

// Marks a prefab for ObjectPoolController and carries each instance's pool state.
class PoolableObject : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PoolableObject, QuarnEngine::MonoBehaviour)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    bool get_IsPooled() { return !pool.IsNull(); }
    int32_t get_SerialNumber() { return serialNumber; }
    int32_t get_UseCount() { return useCount; }
    bool get_IsInPool() { return inPool; }
    Ref<ObjectPool> get_Pool() { return pool; }
    // Releases the instances of this object's pool that are in use; 0 without a pool.
    int32_t ReleaseAllOfKind();
    // Used by the pool: release under the container, and hand out again.
    void ReturnToPool();
    void TakeFromPool(Ref<QuarnEngine::Transform> parent, bool activate);
    // Whether a live component of this class other than `own`, out of its pool, may lie at or below
    // root (false only when none does): a destroy need not search the hierarchy for nested ones.
    SCRIPT_HIDDEN static bool MayHaveOtherInUseWithin(Ref<QuarnEngine::Transform> root, Ref<PoolableObject> own);

    PoolableObject();
    ~PoolableObject() override;

    SCRIPT_ATTR(Tooltip("Specifies the maximum number of objects on the pool")) int32_t capacity = 10;
    SCRIPT_ATTR(Tooltip("Specifies the number of objects that will be created on the pool at program start (improves speed of later instantiation)"))
    int32_t warmCount = 0;
    SCRIPT_ATTR(Tooltip("If enabled the pool of deactivated objects will surivive a scene change"))
    bool keepAcrossScenes = false;
    bool replayLifecycleMessages = true;
    bool sendPoolEventMessages = false;
    bool invokeDirectly = false;

private:
    friend class ObjectPool;
    void Awake();
    void OnDestroy();
    void SendMessageToSelf(Ref<System::String> message, bool includeInactive);
    // The engine messages a pooled copy hears again when it is handed out and taken back.
    enum class Lifecycle : size_t
    {
        Awake,
        Start,
        OnDestroy,
    };
    SCRIPT_HIDDEN void ReplayToSelf(Lifecycle message);

    bool inPool = false;
    Ref<ObjectPool> pool;
    int32_t serialNumber = 0;
    int32_t useCount = 0;
    bool wakeJustRan = false;
    bool releasing = false;
    // The replayed messages' receivers in this copy, found at the first replay, not at every one.
    SCRIPT_HIDDEN std::unique_ptr<RecordedBroadcast> lifecycle;
};
} // namespace Ostrevan
