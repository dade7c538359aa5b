/*
 * Reuses the instances of one prefab instead of destroying and remaking them. GetPooledInstance
 * walks the instance list for a released one and passes it to TakeFromPool, or has
 * CreatePooledInstance make another while capacity allows; ReturnToPool brings it back under the
 * inactive container. Instances stay in the list while in use, so the inPool flag, not membership,
 * tells whether one is free. Since a reused copy gets no new Awake, Start or OnDestroy from the
 * engine, ReplayToSelf sends them again. A registry of live PoolableObjects lets a destroy skip
 * the hierarchy search.
 */
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"

#include "Libraries/StandardScripts/Dispatch/MessageDispatch.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/RecordedBroadcast.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SceneManager.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ostrevan
{
using ScriptRuntime::Ref;

namespace
{
using QuarnEngine::GameObject;
using QuarnEngine::Transform;

// Clears a flag of the pool manager also when the work inside raises.
class InstantiateFlagScope
{
public:
    InstantiateFlagScope() { ObjectPoolController::set_IsDuringInstantiate(true); }
    ~InstantiateFlagScope() { ObjectPoolController::set_IsDuringInstantiate(false); }
    InstantiateFlagScope(const InstantiateFlagScope&) = delete;
    InstantiateFlagScope& operator=(const InstantiateFlagScope&) = delete;
};

// Every PoolableObject alive (as a script object), so a destroy can tell cheaply that no nested one is in
// use. A component a search can find is always among them. Guarded: script objects may die off the main
// thread.
class LivePoolables
{
public:
    void Add(PoolableObject* poolable)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // size() is read before the push, so it is the index the new entry gets; a pointer already
        // registered is left where it is.
        if (!m_Slots.emplace(poolable, m_All.size()).second)
            return;
        m_All.push_back(poolable);
    }
    // By its slot: a scene or a pool of thousands dies one poolable at a time.
    void Remove(PoolableObject* poolable)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = m_Slots.find(poolable);
        if (found == m_Slots.end())
            return;
        const size_t slot = found->second;
        m_Slots.erase(found);
        // Fills the gap with the last entry instead of shifting: with [A, B, C], removing A pops
        // C, writes it to slot 0 and records 0 for C, giving [C, B].
        PoolableObject* last = m_All.back();
        m_All.pop_back();
        // The last entry needs no refill; going on would write past the end and put its erased key
        // back.
        if (last == poolable)
            return;
        m_All[slot] = last;
        m_Slots[last] = slot;
    }
    // The live ones other than `own` that are out of their pools and whose components were not
    // destroyed, unless there are more than `limit` (then false).
    bool CollectInUse(const PoolableObject* own, size_t limit, std::vector<PoolableObject*>& out)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (PoolableObject* each : m_All)
        {
            if (each == own || each->get_IsInPool() || each->IsNativeObjectGone())
                continue;
            // Tested before the push, so exactly limit entries still succeed: with 8, the ninth
            // one in use ends the scan.
            if (out.size() == limit)
                return false;
            out.push_back(each);
        }
        return true;
    }

private:
    std::mutex m_Mutex;
    std::vector<PoolableObject*> m_All;
    std::unordered_map<PoolableObject*, size_t> m_Slots;
};

LivePoolables& GetLivePoolables()
{
    static LivePoolables s_Live;
    return s_Live;
}

// Beyond this many poolables in use, walking up from each costs more than the search it would spare.
constexpr size_t kMostInUseChecked = 8;

bool IsAtOrBelow(ScriptRuntime::Ref<Transform> transform, const ScriptRuntime::Ref<Transform>& root)
{
    // Counts root itself as a match; a null transform, or a chain that ends without meeting root,
    // gives false.
    for (; transform; transform = transform->get_parent())
        if (transform == root)
            return true;
    return false;
}

// A direct Start goes to the hierarchy's active and enabled behaviours in order, each counted as started
// just before its call, as the engine's own Start does: one that an earlier receiver's Start disables is
// neither called nor counted, so the engine starts it when it is enabled again.
void StartHierarchyDirectly(const Ref<GameObject>& self)
{
    // The array is a snapshot of what is active now, which is why each entry is tested again just
    // before its call.
    Ref<System::Array<QuarnEngine::Component>> behaviours =
        self->GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::MonoBehaviour>(), false);
    Ref<System::String> start = SCRIPT_STR("Start");
    for (int32_t i = 0; i < behaviours->Length(); ++i)
    {
        Ref<QuarnEngine::MonoBehaviour> each = ScriptRuntime::Cast<QuarnEngine::MonoBehaviour>(behaviours->Data()[i].Get());
        if (each.IsNull())
            ScriptRuntime::ThrowNullReference();
        if (!each->get_isActiveAndEnabled())
            continue;
        GetNativeOfScriptObject<::MonoBehaviour>(each.Get()).CountStartAsRun();
        MessageDispatch::InvokeMethod(each, start);
    }
}

ScriptRuntime::Ref<System::String> ContainerName(const ScriptRuntime::Ref<GameObject>& prefab)
{
    return System::String::Concat(SCRIPT_STR("Pool: ").Get(), prefab->get_name().Get());
}
} // namespace

PoolableObject::PoolableObject()
{
    GetLivePoolables().Add(this);
}

PoolableObject::~PoolableObject()
{
    GetLivePoolables().Remove(this);
}

bool PoolableObject::MayHaveOtherInUseWithin(Ref<Transform> root, Ref<PoolableObject> own)
{
    std::vector<PoolableObject*> inUse;
    if (!GetLivePoolables().CollectInUse(own.Get(), kMostInUseChecked, inUse))
        return true;
    for (PoolableObject* each : inUse)
        if (IsAtOrBelow(each->get_transform(), root))
            return true;
    return false;
}

void ObjectPool::Ctor(Ref<GameObject> prefabObject)
{
    prefab = prefabObject;
    prefabPoolable = prefabObject->GetComponent<PoolableObject>();
}

Ref<Transform> ObjectPool::get_PoolRoot()
{
    if (!poolRoot)
    {
        Ref<Transform> root = ObjectPoolController::RootFor(prefabPoolable->keepAcrossScenes);
        Ref<GameObject> container = ScriptRuntime::New<GameObject>(ContainerName(prefab));
        poolRoot = container->get_transform();
        poolRoot->SetParent(root, true);
        container->SetActive(false);
    }
    return poolRoot;
}

int32_t ObjectPool::get_Count()
{
    return instances.IsNull() ? 0 : instances->Count();
}

void ObjectPool::EnsureInstances()
{
    if (instances.IsNull())
        instances = ScriptRuntime::New<System::Collections::Generic::List<PoolableObject>>();
    get_PoolRoot();
}

Ref<GameObject> ObjectPool::GetPooledInstance(OptionalPosition position, OptionalRotation rotation, bool activate,
                                              Ref<Transform> parent)
{
    EnsureInstances();
    // i advances only past an entry in use; RemoveAt moves the next entry into the same index.
    for (int32_t i = 0; i < instances->Count();)
    {
        // Looked at in place: the walk passes every instance in use, a bridge's worth of them.
        const Ref<PoolableObject>& slot = (*instances)[i];
        if (!slot)
        {
            instances->RemoveAt(i); // destroyed by the engine without its destroy callback
            continue;
        }
        if (!slot->inPool)
        {
            ++i;
            continue;
        }
        Ref<PoolableObject> entry = slot; // held: handing it out runs its scripts
        Ref<Transform> placed = entry->get_transform();
        Ref<Transform> prefabTransform = prefab->get_transform();
        // The world pose is set while the copy is still inactive, and TakeFromPool keeps it when
        // it changes the parent, so scripts wake at the final place.
        placed->set_position(position.hasValue ? position.value : prefabTransform->get_position());
        placed->set_rotation(rotation.hasValue ? rotation.value : prefabTransform->get_rotation());
        placed->set_localScale(prefabTransform->get_localScale());
        entry->TakeFromPool(parent, activate);
        return entry->get_gameObject();
    }
    // Reached only when no listed instance is free. With capacity 2 and both in use, 2 >= 2
    // returns null, and the controller falls back to an unpooled copy; a capacity of 0 creates
    // nothing here.
    if (instances->Count() >= prefabPoolable->capacity)
        return Ref<GameObject>();
    Ref<PoolableObject> created = CreatePooledInstance(position, rotation, activate, false);
    created->get_transform()->SetParent(parent, true);
    return created->get_gameObject();
}

Ref<PoolableObject> ObjectPool::CreatePooledInstance(OptionalPosition position, OptionalRotation rotation,
                                                     bool activate, bool release)
{
    EnsureInstances();
    // Lasts until this function is left, so the ReturnToPool call below sends no messages for a
    // copy that was never handed out.
    InstantiateFlagScope instantiating;
    // A copy of an inactive prefab is born inactive, so none of its Awake calls run before pool,
    // serial number and name are set.
    prefab->SetActive(false);
    Ref<GameObject> copy;
    try
    {
        copy = ScriptRuntime::Cast<GameObject>(
            QuarnEngine::Object::Instantiate(prefab, position.GetValueOrDefault(QuarnEngine::Vector3::get_zero()),
                                             rotation.GetValueOrDefault(QuarnEngine::Quaternion::get_identity()))
                .Get());
    }
    catch (...)
    {
        prefab->SetActive(true);
        throw;
    }
    prefab->SetActive(true);

    Ref<PoolableObject> poolable = copy->GetComponent<PoolableObject>();
    poolable->pool = Ref<ObjectPool>(this);
    poolable->serialNumber = ObjectPoolController::NextSerialNumber();
    // With a copy named Crate and serial number 7 the result is Crate7.
    copy->set_name(System::String::Concat(copy->get_name().Get(),
                                          System::String::FromUtf8(std::to_string(poolable->serialNumber)).Get()));
    instances->Add(poolable);
    if (release)
    {
        poolable->ReturnToPool();
        return poolable;
    }
    // Counts the first hand-out here, as TakeFromPool does for a reused copy; a preloaded one
    // returns above with 0.
    ++poolable->useCount;
    if (activate)
    {
        copy->SetActive(true);
        if (poolable->sendPoolEventMessages)
            poolable->SendMessageToSelf(SCRIPT_STR("OnPoolableObjectActivated"), true);
    }
    return poolable;
}

void ObjectPool::Remove(Ref<PoolableObject> instance)
{
    if (!instances.IsNull())
        instances->Remove(instance);
}

int32_t ObjectPool::ReleaseAll()
{
    int32_t released = 0;
    // List and count are read again each round because ReturnToPool runs scripts that may change
    // them; released entries stay listed, so i advances past them too.
    for (int32_t i = 0; !instances.IsNull() && i < instances->Count(); ++i)
    {
        Ref<PoolableObject> entry = (*instances)[i];
        if (entry && !entry->inPool)
        {
            entry->ReturnToPool();
            ++released;
        }
    }
    return released;
}

int32_t PoolableObject::ReleaseAllOfKind()
{
    return pool.IsNull() ? 0 : pool->ReleaseAll();
}

void PoolableObject::SendMessageToSelf(Ref<System::String> message, bool includeInactive)
{
    ObjectPoolController::SendPoolMessage(get_gameObject(), message, true, includeInactive, invokeDirectly);
}

void PoolableObject::ReplayToSelf(Lifecycle message)
{
    Ref<System::String> name = message == Lifecycle::Awake   ? SCRIPT_STR("Awake")
                               : message == Lifecycle::Start ? SCRIPT_STR("Start")
                                                             : SCRIPT_STR("OnDestroy");
    const bool includeInactive = message == Lifecycle::OnDestroy;
    if (invokeDirectly)
    {
        // Start needs its own path, since the engine must also be told that it ran; otherwise it
        // would call Start again for a behaviour it has not started yet.
        if (message == Lifecycle::Start)
            StartHierarchyDirectly(get_gameObject());
        else
            SendMessageToSelf(name, includeInactive);
        return;
    }
    // As the engine's BroadcastMessage delivers it.
    Ref<GameObject> self = get_gameObject();
    ObjectPoolController::WarnIfMessageCannotArrive(self, name);
    // The order must match the Lifecycle values, because the enum is cast to an index below: Awake
    // 0, Start 1, OnDestroy 2.
    if (!lifecycle)
        lifecycle = std::make_unique<RecordedBroadcast>(
            std::vector<RecordedBroadcast::Message>{{"Awake", BroadcastWalk::Kind::Message},
                                                    {"Start", BroadcastWalk::Kind::ReplayedStart},
                                                    {"OnDestroy", BroadcastWalk::Kind::Message}});
    lifecycle->Send(GetNativeOfScriptObject<::GameObject>(self.Get()), static_cast<size_t>(message));
}

// Sends the release messages while the copy is still under its old parent, then marks, moves and
// deactivates it. A script whose exception gets through leaves inPool false, so the copy still
// counts as in use.
void PoolableObject::ReturnToPool()
{
    Ref<GameObject> self = get_gameObject();
    if (pool.IsNull())
    {
        QuarnEngine::Debug::LogError(
            System::String::Concat(SCRIPT_STR("Pooled object was not made by a pool and stays: ").Get(), self->get_name().Get()),
            self);
        return;
    }
    Ref<Transform> container = pool->get_PoolRoot();
    Ref<Transform> transform = get_transform();
    if (inPool)
    {
        if (transform->get_parent() == container)
        {
            QuarnEngine::Debug::LogWarning(SCRIPT_STR("Object is already in its pool"), self);
            return;
        }
        QuarnEngine::Debug::LogWarning(SCRIPT_STR("Released object had left its pool's container; it goes back"), self);
        transform->SetParent(container, true);
        // The parent change may not take effect, so the result is read back; a copy that cannot be
        // stored is destroyed rather than left loose.
        if (transform->get_parent() != container)
        {
            QuarnEngine::Debug::LogError(SCRIPT_STR("Released object cannot go back to its pool's container; destroyed"), self);
            QuarnEngine::Object::DestroyImmediate(self);
        }
        return;
    }
    if (!ObjectPoolController::get_IsDuringInstantiate())
    {
        if (replayLifecycleMessages)
        {
            // The replayed OnDestroy also reaches this component's own OnDestroy, which would drop
            // the copy from the pool; the flag tells it that this is no real destroy.
            releasing = true;
            try
            {
                ReplayToSelf(Lifecycle::OnDestroy);
            }
            catch (...)
            {
                releasing = false;
                throw;
            }
            releasing = false;
        }
        if (sendPoolEventMessages)
            SendMessageToSelf(SCRIPT_STR("OnPoolableObjectDeactivated"), true);
    }
    // Set before the move: going under the inactive container can run OnDisable scripts, and a
    // release from one of them then ends in the already-pooled branch instead of replaying
    // everything.
    inPool = true;
    transform->SetParent(container, true);
    // Switched off by its own flag too, so that leaving the container in TakeFromPool does not
    // wake it early.
    self->SetActive(false);
}

void PoolableObject::TakeFromPool(Ref<Transform> parent, bool activate)
{
    Ref<GameObject> self = get_gameObject();
    if (!inPool)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("Object handed out is not in its pool"), self);
        return;
    }
    inPool = false;
    ++useCount;
    get_transform()->SetParent(parent, true);
    QuarnEngine::SceneManagement::Scene active = QuarnEngine::SceneManagement::SceneManager::GetActiveScene();
    // Without a parent the copy would stay in the container's scene, which for a persistent pool
    // is not the active one.
    if (!parent && active.get_handle() != 0) // with no active scene the object stays where it is
        QuarnEngine::SceneManagement::SceneManager::MoveGameObjectToScene(self, active);
    if (!activate)
        return;
    // The first activation runs Awake inside SetActive, which sets wakeJustRan. A preloaded copy
    // is therefore woken by the engine at its first active hand-out and gets replayed messages
    // from the next one on.
    wakeJustRan = false;
    self->SetActive(true);
    if (replayLifecycleMessages && !wakeJustRan)
    {
        ReplayToSelf(Lifecycle::Awake);
        // The replayed Awake may have deactivated the copy or sent it back, and then Start must
        // not follow.
        if (self->get_activeInHierarchy())
            ReplayToSelf(Lifecycle::Start);
    }
    if (sendPoolEventMessages)
        SendMessageToSelf(SCRIPT_STR("OnPoolableObjectActivated"), true);
}

void PoolableObject::Awake()
{
    wakeJustRan = true;
}

void PoolableObject::OnDestroy()
{
    if (!releasing && !pool.IsNull())
        pool->Remove(Ref<PoolableObject>(this));
}
} // namespace Ostrevan
