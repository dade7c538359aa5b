/*
 * Hands out instances of poolable prefabs from per-prefab containers and takes them back in place
 * of destroying them. Instantiate chooses between the engine and SpawnPooled, which reuses a kept
 * instance or has InstantiateNew make and link one. On the way back, DestroyImmediate deactivates
 * and notifies the spawned instances in a hierarchy, then Despawn stores each or evicts one if the
 * container is full. The static container map, the two roots and the serial counter are shared by
 * all prefabs; an instance's link to its prefab component decides whether it can be returned at
 * all.
 */
#include "Libraries/StandardScripts/Pooling/Poolable.h"

#include "Libraries/StandardScripts/Dispatch/MessageDispatch.h"
#include "Libraries/StandardScripts/Preferences/LibrarySettings.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/Utilities/GameObjectExtensions.h"
#include "StandIns/ScriptRuntime/MemberLookup.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace Ostrevan
{
using QuarnEngine::GameObject;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;

namespace
{
// The deferred destroy runs after every other queued piece of work.
constexpr int32_t kLastPhase = INT32_MAX;

// The ID is printed as eight hex digits, so prefabs with equal names get distinct containers: ID
// 4660 and the name "Crate" give "00001234 - Crate". The cast makes a negative ID well defined for
// %X, so -2 prints as FFFFFFFE.
ScriptRuntime::Ref<System::String> ContainerName(const ScriptRuntime::Ref<Poolable>& prefab)
{
    char id[16];
    std::snprintf(id, sizeof id, "%08X", static_cast<uint32_t>(prefab->GetInstanceID()));
    ScriptRuntime::Ref<System::String> head = System::String::Concat(System::String::FromUtf8(id).Get(), SCRIPT_STR(" - ").Get());
    return System::String::Concat(head.Get(), prefab->get_gameObject()->get_name().Get());
}

// Counts the steps up to root: root itself gives 0, its direct child 1. If root is not an
// ancestor, the count runs to the top of the hierarchy.
int32_t DepthBelow(ScriptRuntime::Ref<Transform> transform, const ScriptRuntime::Ref<Transform>& root)
{
    int32_t depth = 0;
    for (; transform && transform != root; transform = transform->get_parent())
        ++depth;
    return depth;
}
} // namespace

// hasWoken lets SendSpawnMessages tell the first use of a preloaded instance from a later reuse.
void Poolable::Awake()
{
    hasWoken = true;
    isDestroyed = false;
}

// Keeps SendDespawnMessages from sending OnPoolRedestroy to an instance that has already had its
// real OnDestroy.
void Poolable::OnDestroy()
{
    isDestroyed = true;
}

bool Poolable::IsPoolingEnabled()
{
    return LibrarySettings::get_PoolingEnabled();
}

Ref<GameObject> Poolable::Instantiate(Ref<GameObject> prefab)
{
    if (prefab.IsNull())
        ScriptRuntime::ThrowArgumentNull("prefab");
    Ref<Transform> prefabTransform = prefab->get_transform();
    return Instantiate(prefab, prefabTransform->get_localPosition(), prefabTransform->get_rotation());
}

Ref<GameObject> Poolable::Instantiate(Ref<GameObject> prefab, Vector3 position, Quaternion rotation)
{
    if (prefab.IsNull())
        ScriptRuntime::ThrowArgumentNull("prefab");
    Ref<Poolable> prefabPoolable = prefab->GetComponent<Poolable>();
    if (!IsPoolingEnabled() || !prefabPoolable)
        return ScriptRuntime::Cast<GameObject>(QuarnEngine::Object::Instantiate(prefab, position, rotation).Get());
    if (prefabPoolable->get_enabled())
        return SpawnPooled(prefabPoolable, position, rotation);
    Ref<GameObject> copy =
        ScriptRuntime::Cast<GameObject>(QuarnEngine::Object::Instantiate(prefab, position, rotation).Get());
    // A disabled Poolable on the prefab opts it out of pooling. The copy loses the component at
    // once, so a later search for poolables in its hierarchy does not find it.
    if (Ref<Poolable> copied = copy->GetComponent<Poolable>())
    {
        copied->set_enabled(false);
        QuarnEngine::Object::DestroyImmediate(copied);
    }
    return copy;
}

Ref<GameObject> Poolable::SpawnPooled(Ref<Poolable> prefab, Vector3 position, Quaternion rotation)
{
    Ref<Transform> container = GetContainer(prefab);
    Ref<GameObject> instance;
    // The count is read after GetContainer, which may just have preloaded instances. Taking the
    // last child makes the most recently stored instance the first to be reused.
    if (int32_t kept = container->get_childCount(); kept > 0)
    {
        Ref<Transform> reused = container->GetChild(kept - 1);
        // Detached before the messages go out, so a handler that instantiates the same prefab
        // cannot be given this instance too.
        reused->SetParent(Ref<Transform>(), true);
        reused->set_position(position);
        reused->set_rotation(rotation);
        instance = reused->get_gameObject();
        // Sent with the new pose in place but before activation. A newly made instance gets no
        // spawn message here.
        SendSpawnMessages(instance);
    }
    else
    {
        instance = InstantiateNew(prefab->get_gameObject(), position, rotation);
    }
    // InstantiateNew has restored the prefab's state by now, so an inactive prefab yields an
    // inactive instance.
    if (prefab->get_gameObject()->get_activeSelf())
        SetActiveIfChanged(instance, true);
    return instance;
}

Ref<GameObject> Poolable::InstantiateNew(Ref<GameObject> prefab, Vector3 position, Quaternion rotation)
{
    // Copying from an inactive prefab makes the copy start inactive, so it is linked to its prefab
    // before it is activated. The copy is returned inactive: SpawnPooled switches it on, while
    // Preload stores it as it is.
    bool wasActive = prefab->get_activeSelf();
    if (wasActive)
        prefab->SetActive(false);
    Ref<GameObject> copy;
    try
    {
        copy = ScriptRuntime::Cast<GameObject>(QuarnEngine::Object::Instantiate(prefab, position, rotation).Get());
        LinkInstance(prefab->GetComponent<Poolable>(), copy);
    }
    catch (...)
    {
        if (wasActive)
            prefab->SetActive(true);
        throw;
    }
    if (wasActive)
        prefab->SetActive(true);
    return copy;
}

// Serial numbers rise in order of creation, and Despawn compares them to pick the instance to
// evict. An instance without the component is left unlinked, without an error.
void Poolable::LinkInstance(Ref<Poolable> prefab, Ref<GameObject> instance)
{
    if (Ref<Poolable> linked = instance->GetComponent<Poolable>())
    {
        linked->sourcePrefab = prefab;
        linked->serialNumber = serialCounter++;
    }
}

bool Poolable::IsSpawnedInstance(Ref<Poolable> poolable)
{
    return poolable && poolable->sourcePrefab;
}

// Looks at the object's own component only; a spawned instance deeper in the hierarchy does not
// count.
Ref<Poolable> Poolable::GetSpawnedInstance(Ref<GameObject> gameObject)
{
    Ref<Poolable> own = gameObject->GetComponent<Poolable>();
    return IsSpawnedInstance(own) ? own : Ref<Poolable>();
}

void Poolable::SetActiveIfChanged(Ref<GameObject> gameObject, bool active)
{
    if (gameObject->get_activeSelf() != active)
        gameObject->SetActive(active);
}

Ref<Transform> Poolable::RootFor(bool keepAcrossScenes)
{
    // A reference to the static slot, so the assignment below stores the new root for later calls.
    Ref<Transform>& root = keepAcrossScenes ? persistentRoot : sceneRoot;
    if (!root)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(GameObjectExtensions::SystemObjectName(
            keepAcrossScenes ? SCRIPT_STR("Persistent Prefab Pools") : SCRIPT_STR("Prefab Pools")));
        // Under an inactive root, a kept instance stays inactive in the hierarchy whatever its own
        // flag says.
        made->SetActive(false);
        if (keepAcrossScenes)
            QuarnEngine::Object::DontDestroyOnLoad(made);
        root = made->get_transform();
    }
    return root;
}

Ref<Transform> Poolable::GetContainer(Ref<Poolable> prefab)
{
    if (prefab.IsNull())
        return Ref<Transform>();
    if (containers.IsNull())
        containers = ScriptRuntime::New<System::Collections::Generic::Dictionary<Poolable, Transform>>();
    Ref<Transform> container;
    if (containers->TryGetValue(prefab, ScriptRuntime::Out(container)) && container)
        return container;
    container = ScriptRuntime::New<GameObject>(ContainerName(prefab))->get_transform();
    container->set_parent(RootFor(prefab->keepAcrossScenes));
    // The map can still hold an entry whose container no longer tests true, and Add raises an
    // exception on a duplicate key.
    containers->Remove(prefab);
    containers->Add(prefab, container);
    // The container must be in the map by now, because Preload calls GetContainer for the same
    // prefab; otherwise the two would call each other without end.
    if (prefab->preloadOnFirstUse)
        Preload(prefab->get_gameObject());
    return container;
}

void Poolable::Preload(Ref<GameObject> prefab)
{
    if (!prefab)
        return;
    Ref<Poolable> prefabPoolable = prefab->GetComponent<Poolable>();
    if (!prefabPoolable || !prefabPoolable->get_enabled())
        return;
    Ref<Transform> container = GetContainer(prefabPoolable);
    // Tops up rather than adds: with a preloadCount of 5 and 2 instances kept, 3 are made. Zero or
    // less makes none. maxPoolSize is not consulted here, only when an instance returns.
    while (container->get_childCount() < prefabPoolable->preloadCount)
        InstantiateNew(prefab, Vector3::get_zero(), Quaternion::get_identity())->get_transform()->SetParent(container, true);
}

void Poolable::SendToBehaviours(Ref<GameObject> gameObject, Ref<System::String> methodName)
{
    using System::Reflection::BindingFlags;
    // A message no script class declares reaches nobody: the behaviours need not be gathered.
    if (!ScriptRuntime::IsAnyMethodNamed(methodName->View()))
        return;
    // Inactive behaviours are included because spawn messages go out before activation and despawn
    // messages after deactivation.
    MessageDispatch::InvokeOnEach(gameObject->GetComponentsInChildren<QuarnEngine::MonoBehaviour>(true), methodName,
                                  Ref<System::Array<System::Object>>(),
                                  BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic);
}

void Poolable::SendSpawnMessages(Ref<GameObject> gameObject)
{
    Ref<Poolable> spawned = GetSpawnedInstance(gameObject);
    if (!spawned)
        return;
    // A preloaded instance that has not woken gets OnPoolFirstUse whatever replayLifecycleMessages
    // says; one that has woken gets OnPoolReawake only if that flag is set.
    if (!spawned->hasWoken)
        SendToBehaviours(gameObject, SCRIPT_STR("OnPoolFirstUse"));
    if (spawned->replayLifecycleMessages && spawned->hasWoken)
        SendToBehaviours(gameObject, SCRIPT_STR("OnPoolReawake"));
    if (spawned->sendPoolEvents)
        SendToBehaviours(gameObject, SCRIPT_STR("OnPoolSpawned"));
}

void Poolable::SendDespawnMessages(Ref<GameObject> gameObject)
{
    Ref<Poolable> spawned = GetSpawnedInstance(gameObject);
    if (!spawned)
        return;
    if (spawned->replayLifecycleMessages && !spawned->isDestroyed)
        SendToBehaviours(gameObject, SCRIPT_STR("OnPoolRedestroy"));
    // Muting affects this event alone; OnPoolRedestroy above is still sent.
    if (spawned->sendPoolEvents && !spawned->despawnEventMuted)
        SendToBehaviours(gameObject, SCRIPT_STR("OnPoolDespawned"));
}

// Expects an instance that passed IsSpawnedInstance, since the container is looked up through
// sourcePrefab.
void Poolable::Despawn(Ref<Poolable> instance)
{
    SetActiveIfChanged(instance->get_gameObject(), false);
    // Marks earlier PoolEntry snapshots of this instance as outdated, so DestroyImmediate does not
    // return it twice.
    ++instance->generation;
    Ref<Transform> container = GetContainer(instance->sourcePrefab);
    Ref<Poolable> victim;
    // Zero or less means no limit. In a full container the highest serial number, the newest
    // instance, is evicted: with a limit of 2, serials 3 and 7 kept and 5 returning, 7 goes and 5
    // is stored. If 9 returns instead, it is the victim itself and never enters the container.
    if (instance->maxPoolSize > 0 && container->get_childCount() >= instance->maxPoolSize)
    {
        victim = instance;
        for (int32_t i = 0; i < container->get_childCount(); ++i)
        {
            Ref<Poolable> kept = container->GetChild(i)->GetComponent<Poolable>();
            if (kept && kept->serialNumber > victim->serialNumber)
                victim = kept;
        }
    }
    // Also true when there is no victim, which is the ordinary case of storing the instance.
    if (victim.Get() != instance.Get())
        instance->get_transform()->SetParent(container, true);
    if (!victim)
        return;
    if (victim.Get() != instance.Get())
        victim->get_transform()->SetParent(Ref<Transform>(), true); // no reuse can take it before it is gone
    QuarnEngine::Object::Destroy(victim->get_gameObject());
}

void Poolable::DestroyImmediate(Ref<GameObject> gameObject)
{
    if (!gameObject)
        return;
    if (IsPoolingEnabled())
    {
        Ref<System::Array<Poolable>> found = gameObject->GetComponentsInChildren<Poolable>(true);
        bool handled = false;
        if (found->Length() == 1)
        {
            Ref<Poolable> only = (*found)[0];
            if (IsSpawnedInstance(only))
            {
                SetActiveIfChanged(only->get_gameObject(), false);
                SendDespawnMessages(only->get_gameObject());
                Despawn(only);
                // If the one instance is a descendant, it goes back to its pool but the requested
                // object still has to be destroyed by the engine below.
                handled = only->get_gameObject() == gameObject;
            }
        }
        else if (found->Length() > 1)
        {
            Ref<Transform> root = gameObject->get_transform();
            std::vector<PoolEntry> entries;
            for (int32_t i = 0; i < found->Length(); ++i)
            {
                Ref<Poolable> each = (*found)[i];
                // Deactivation and message handlers run before the instances are returned and may
                // return some themselves; the generation copied here reveals that later.
                entries.push_back(PoolEntry{each, DepthBelow(each->get_transform(), root), each->generation});
            }
            // Deepest first, so a nested instance is dealt with before the one that contains it:
            // depths 0, 2, 1 are handled as 2, 1, 0. Entries of equal depth keep the order in
            // which they were found.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const PoolEntry& a, const PoolEntry& b) { return a.depth > b.depth; });
            auto unchanged = [](const PoolEntry& entry) {
                return entry.component && entry.component->generation == entry.generation &&
                       IsSpawnedInstance(entry.component);
            };
            // All messages go out before the first Despawn, while the hierarchy is still whole,
            // since Despawn moves instances to their containers.
            for (const PoolEntry& entry : entries)
            {
                if (!unchanged(entry))
                    continue;
                SetActiveIfChanged(entry.component->get_gameObject(), false);
                SendDespawnMessages(entry.component->get_gameObject());
            }
            for (const PoolEntry& entry : entries)
            {
                // Checked again, because a handler in the first loop may have returned or
                // destroyed an entry that was valid then.
                if (!unchanged(entry))
                    continue;
                Despawn(entry.component);
                handled = handled || entry.component->get_gameObject() == gameObject;
            }
        }
        if (handled)
            return;
    }
    // Reached when pooling is off or the object itself is not a spawned instance. Nested instances
    // stored above have already left the hierarchy and survive this call.
    QuarnEngine::Object::DestroyImmediate(gameObject);
}

void Poolable::Destroy(Ref<GameObject> gameObject)
{
    if (!gameObject)
        return;
    gameObject->SetActive(false);
    // The lambda holds its own reference to the object until the callback runs, and
    // DestroyImmediate tests it again in case it is gone by then.
    RefreshScheduler::Schedule(SimpleCallback::FromLambda([gameObject] { DestroyImmediate(gameObject); }), kLastPhase, 0,
                               0);
}

void Poolable::ResetForTests()
{
    for (Ref<Transform>* root : {&sceneRoot, &persistentRoot})
    {
        if (*root)
            QuarnEngine::Object::DestroyImmediate((*root)->get_gameObject());
        *root = Ref<Transform>();
    }
    // The containers sat under the destroyed roots, so their map is dropped too and the next
    // GetContainer starts afresh.
    containers = Ref<System::Collections::Generic::Dictionary<Poolable, Transform>>();
    serialCounter = 0;
}
} // namespace Ostrevan
