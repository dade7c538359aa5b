/*
 * Gives game code one entry for creating and destroying objects, pooled or not. Instantiate looks
 * up the prefab's pool through GetPool and falls back to an engine copy when the prefab has no
 * PoolableObject or its pool is full. Destroy and DestroyImmediate share DestroyHierarchy, which
 * hands objects with a PoolableObject to ReturnToPool and leaves the others to the engine. The
 * pools, their two root objects, the serial counter and the state flags are shared by all callers
 * until ResetForTests clears them.
 */
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"

#include "Libraries/StandardScripts/Dispatch/MessageDispatch.h"
#include "Libraries/StandardScripts/Utilities/GameObjectExtensions.h"
#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
using QuarnEngine::GameObject;
using ScriptRuntime::Ref;
using QuarnEngine::Transform;

Ref<GameObject> ObjectPoolController::Instantiate(Ref<GameObject> prefab, Ref<Transform> parent)
{
    return Instantiate(prefab, ObjectPool::OptionalPosition(), ObjectPool::OptionalRotation(), parent);
}

Ref<GameObject> ObjectPoolController::Instantiate(Ref<GameObject> prefab, Vector3 position, Quaternion rotation,
                                                  Ref<Transform> parent)
{
    return Instantiate(prefab, ObjectPool::OptionalPosition::Of(position), ObjectPool::OptionalRotation::Of(rotation),
                       parent);
}

Ref<GameObject> ObjectPoolController::Instantiate(Ref<GameObject> prefab, ObjectPool::OptionalPosition position,
                                                  ObjectPool::OptionalRotation rotation, Ref<Transform> parent)
{
    if (prefab.IsNull())
        ScriptRuntime::ThrowNullReference();
    Vector3 plainPosition = position.GetValueOrDefault(Vector3::get_zero());
    Quaternion plainRotation = rotation.GetValueOrDefault(Quaternion::get_identity());
    Ref<PoolableObject> prefabPoolable = prefab->GetComponent<PoolableObject>();
    if (!prefabPoolable)
        return ScriptRuntime::Cast<GameObject>(
            QuarnEngine::Object::Instantiate(prefab, plainPosition, plainRotation, parent).Get());
    Ref<ObjectPool> pool = GetPool(prefabPoolable);
    Ref<GameObject> instance = pool->GetPooledInstance(position, rotation, prefab->get_activeSelf(), parent);
    // A full pool yields null; the copy made instead belongs to no pool, so a later Destroy really
    // destroys it.
    if (instance.IsNull())
        return InstantiateWithoutPool(prefab, plainPosition, plainRotation, parent);
    return instance;
}

Ref<GameObject> ObjectPoolController::InstantiateWithoutPool(Ref<GameObject> prefab, Ref<Transform> parent)
{
    return InstantiateWithoutPool(prefab, Vector3::get_zero(), Quaternion::get_identity(), parent);
}

Ref<GameObject> ObjectPoolController::InstantiateWithoutPool(Ref<GameObject> prefab, Vector3 position,
                                                             Quaternion rotation, Ref<Transform> parent)
{
    if (prefab.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<GameObject> copy =
        ScriptRuntime::Cast<GameObject>(QuarnEngine::Object::Instantiate(prefab, position, rotation, parent).Get());
    // Left in place, the component would make DestroyHierarchy call ReturnToPool, which logs an
    // error and keeps the object when it has no pool. DestroyImmediate removes it before the
    // caller gets the copy.
    if (Ref<PoolableObject> poolable = copy->GetComponent<PoolableObject>())
        QuarnEngine::Object::DestroyImmediate(poolable);
    return copy;
}

bool ObjectPoolController::Destroy(Ref<GameObject> obj)
{
    if (obj.IsNull())
        ScriptRuntime::ThrowNullReference();
    return DestroyHierarchy(obj->get_transform(), false);
}

bool ObjectPoolController::DestroyImmediate(Ref<GameObject> obj)
{
    if (obj.IsNull())
        ScriptRuntime::ThrowNullReference();
    return DestroyHierarchy(obj->get_transform(), true);
}

// Returns false only when the engine is left to destroy root later. Nested poolables in use are
// handled first, because they would otherwise be destroyed or stored together with root.
bool ObjectPoolController::DestroyHierarchy(Ref<Transform> root, bool immediate)
{
    Ref<GameObject> rootObject = root->get_gameObject();
    Ref<PoolableObject> own = root->GetComponent<PoolableObject>();
    // The component search runs only when the cheaper check cannot rule out another poolable in
    // use below root.
    if (root->get_childCount() > 0 && PoolableObject::MayHaveOtherInUseWithin(root, own))
    {
        Ref<System::Array<PoolableObject>> nested = rootObject->GetComponentsInChildren<PoolableObject>(true);
        for (int32_t i = 0; i < nested->Length(); ++i)
        {
            Ref<PoolableObject> entry = (*nested)[i];
            // The array is a snapshot, so entries may have changed since. If A holds B, destroying
            // A first releases B through the recursion, and B is skipped here when its turn comes
            // because it is in its pool.
            if (entry.Get() == own.Get() || !entry || entry->get_IsInPool())
                continue;
            if (immediate)
                DestroyImmediate(entry->get_gameObject());
            else
                Destroy(entry->get_gameObject());
        }
    }
    if (!own)
    {
        if (immediate)
        {
            QuarnEngine::Object::DestroyImmediate(rootObject);
            return true;
        }
        QuarnEngine::Object::Destroy(rootObject);
        return false;
    }
    // Both kinds of destroy release the object at once, so immediate changes nothing here.
    own->ReturnToPool();
    return true;
}

void ObjectPoolController::Preload(Ref<GameObject> prefab)
{
    if (prefab.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<PoolableObject> prefabPoolable = prefab->GetComponent<PoolableObject>();
    if (!prefabPoolable)
    {
        QuarnEngine::Debug::LogWarning(
            System::String::Concat(SCRIPT_STR("Cannot preload a prefab without PoolableObject: ").Get(),
                                   prefab->get_name().Get()),
            prefab);
        return;
    }
    Ref<ObjectPool> pool = GetPool(prefabPoolable);
    // Counts instances in use as well as released ones: with warmCount 5 and 2 already made, 3 are
    // added, and a second call adds none.
    int32_t missing = prefabPoolable->warmCount - pool->get_Count();
    if (missing < 1)
        return;
    IsDuringPreload = true;
    try
    {
        for (int32_t i = 0; i < missing; ++i)
            pool->CreatePooledInstance({}, {}, prefab->get_activeSelf(), true);
    }
    catch (...)
    {
        IsDuringPreload = false;
        throw;
    }
    IsDuringPreload = false;
}

Ref<ObjectPool> ObjectPoolController::GetPool(Ref<PoolableObject> prefabPoolable)
{
    if (pools.IsNull())
        pools = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, ObjectPool>>();
    Ref<GameObject> prefab = prefabPoolable->get_gameObject();
    // The instance ID of the prefab's object is the key, so repeated calls for one prefab share a
    // pool; its container is made only at first use.
    int32_t key = prefab->GetInstanceID();
    Ref<ObjectPool> pool;
    if (pools->TryGetValue(key, ScriptRuntime::Out(pool)))
        return pool;
    pool = ScriptRuntime::New<ObjectPool>(prefab);
    pools->Add(key, pool);
    return pool;
}

void ObjectPoolController::SendPoolMessage(Ref<GameObject> target, Ref<System::String> methodName,
                                           bool includeChildren, bool includeInactive, bool invokeDirectly)
{
    if (invokeDirectly)
    {
        if (includeChildren)
            MessageDispatch::SendToHierarchy(target, methodName, includeInactive);
        else
            MessageDispatch::SendToComponents(target, methodName, includeInactive);
        return;
    }
    // The engine's own send takes no includeInactive; an inactive target only brings a warning,
    // and the send still follows.
    WarnIfMessageCannotArrive(target, methodName);
    if (includeChildren)
        target->BroadcastMessage(methodName, Ref<System::Object>(), QuarnEngine::SendMessageOptions::DontRequireReceiver);
    else
        target->SendMessage(methodName, QuarnEngine::SendMessageOptions::DontRequireReceiver);
}

void ObjectPoolController::WarnIfMessageCannotArrive(Ref<GameObject> target, Ref<System::String> methodName)
{
    if (!target->get_activeInHierarchy())
        QuarnEngine::Debug::LogWarning(
            System::String::Concat(SCRIPT_STR("Pool message to an inactive object does not arrive: ").Get(),
                                   methodName.Get()),
            target);
}

Ref<Transform> ObjectPoolController::RootFor(bool keepAcrossScenes)
{
    // Bound by reference so that the assignment at the end updates the chosen field.
    Ref<Transform>& root = keepAcrossScenes ? persistentRoot : sceneRoot;
    // A root destroyed with its scene tests as missing too, so it is found by name or made again.
    if (!root)
    {
        Ref<System::String> name = GameObjectExtensions::SystemObjectName(keepAcrossScenes ? SCRIPT_STR("Persistent Pools")
                                                                                            : SCRIPT_STR("Scene Pools"));
        Ref<GameObject> found = GameObject::Find(name);
        if (!found)
            found = ScriptRuntime::New<GameObject>(name);
        if (keepAcrossScenes)
            QuarnEngine::Object::DontDestroyOnLoad(found);
        root = found->get_transform();
    }
    return root;
}

void ObjectPoolController::ResetForTests()
{
    for (Ref<Transform>* root : {&sceneRoot, &persistentRoot})
    {
        // Destroyed at once, not at the end of the frame, so that the name search in RootFor
        // cannot pick up an old root afterwards.
        if (*root)
            QuarnEngine::Object::DestroyImmediate((*root)->get_gameObject());
        *root = Ref<Transform>();
    }
    pools = Ref<System::Collections::Generic::Dictionary<int32_t, ObjectPool>>();
    serialCounter = 0;
    IsDuringPreload = false;
    isDuringInstantiate = false;
}
} // namespace Ostrevan
