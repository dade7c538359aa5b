/*
 * Creates objects from prefabs and groups them under named container objects, which are children
 * of one host object that is made on first use. Instantiate finds or makes the container and
 * leaves the copying to InstantiateUnder, which can also be given any parent directly. Destruction
 * is either immediate, by container, or collected by ScheduleDestroy and carried out by
 * FlushScheduledDestroys. Copies and destruction go through the object pool controller.
 */
#include "Game/Simulation/ContainerRegistry.h"

#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
using Containers = System::Collections::Generic::Dictionary<System::String, QuarnEngine::GameObject>;
using Objects = System::Collections::Generic::List<QuarnEngine::GameObject>;
using QuarnEngine::GameObject;
using QuarnEngine::Object;

// Each entry point reaches this before it touches a collection, so none depends on an earlier
// call.
void ContainerRegistry::EnsureCollections()
{
    if (!containers)
        containers = ScriptRuntime::New<Containers>();
    if (!pendingDestroys)
        pendingDestroys = ScriptRuntime::New<Objects>();
}

void ContainerRegistry::EnsureInstance()
{
    EnsureCollections();
    if (get_ExistingInstance())
        return;
    Ref<GameObject> host = ScriptRuntime::New<GameObject>(System::String::FromUtf8(kObjectName));
    host->AddComponent<ContainerRegistry>();
}

Ref<GameObject> ContainerRegistry::Instantiate(Ref<GameObject> prefab, Ref<System::String> containerName,
                                               OptionalPosition position, OptionalRotation rotation,
                                               OptionalScale scale, Ref<System::String> objectName, int32_t activation)
{
    if (!prefab)
        ScriptRuntime::ThrowNullReference();
    EnsureInstance();
    Ref<GameObject> container;
    if (Ref<GameObject>* held = containers->Find(containerName))
    {
        container = *held;
        // The name can outlive its object: if the container was destroyed elsewhere, the stale
        // entry is dropped and a new container made below.
        if (!container)
        {
            containers->Remove(containerName);
            container = nullptr;
        }
    }
    if (!container)
    {
        container = ScriptRuntime::New<GameObject>(containerName);
        container->get_transform()->SetParent(get_ExistingInstance()->get_transform(), false);
        containers->set_Item(containerName, container);
    }
    return InstantiateUnder(prefab, container->get_transform(), position, rotation, scale, objectName, activation);
}

Ref<GameObject> ContainerRegistry::InstantiateUnder(Ref<GameObject> prefab, Ref<QuarnEngine::Transform> parent,
                                                    OptionalPosition position, OptionalRotation rotation,
                                                    OptionalScale scale, Ref<System::String> objectName,
                                                    int32_t activation)
{
    if (!prefab)
        ScriptRuntime::ThrowNullReference();
    EnsureInstance();
    // An active prefab is switched off for the copy, so the copy wakes only when the mode says so.
    const bool prefabWasActive = prefab->get_activeSelf();
    // The prefab itself is changed for a moment, so its state is remembered here and restored once
    // the copy is set up. Name, parent and scale are thus in place before the copy wakes.
    if (prefabWasActive)
        prefab->SetActive(false);
    Ref<GameObject> instance;
    // A missing rotation becomes identity and a missing position the origin, but only if the other
    // one is given. With neither, the overload without placement is used.
    if (position.hasValue)
        instance = Ostrevan::ObjectPoolController::Instantiate(
            prefab, position.value, rotation.hasValue ? rotation.value : QuarnEngine::Quaternion::get_identity(),
            Ref<QuarnEngine::Transform>());
    else if (rotation.hasValue)
        instance = Ostrevan::ObjectPoolController::Instantiate(prefab, QuarnEngine::Vector3{}, rotation.value,
                                                               Ref<QuarnEngine::Transform>());
    else
        instance = Ostrevan::ObjectPoolController::Instantiate(prefab, Ref<QuarnEngine::Transform>());
    // The copy is made without a parent, and false keeps its local values, so the position counts
    // relative to the parent: (1, 0, 0) under an unrotated, unscaled parent at (10, 0, 0) ends up
    // at (11, 0, 0) in the world.
    instance->get_transform()->SetParent(parent, false);
    if (!System::String::IsNullOrEmpty(objectName.Get()))
        instance->set_name(objectName);
    if (scale.hasValue)
        instance->get_transform()->set_localScale(scale.value);
    if (prefabWasActive)
        prefab->SetActive(true);
    // The copy of an inactive prefab therefore wakes only with kActive.
    if (activation == kActive || (activation == kActiveAsPrefab && prefabWasActive))
        instance->SetActive(true);
    return instance;
}

// An empty name destroys everything under the host, an unknown name does nothing.
void ContainerRegistry::DestroyContainer(Ref<System::String> containerName)
{
    EnsureInstance();
    if (System::String::IsNullOrEmpty(containerName.Get()))
    {
        Ref<QuarnEngine::Transform> root = get_ExistingInstance()->get_transform();
        // Runs from the last child down, because an immediate destroy shortens the child list and
        // would shift the indices still to come.
        for (int32_t i = root->get_childCount() - 1; i >= 0; --i)
            Ostrevan::ObjectPoolController::DestroyImmediate(root->GetChild(i)->get_gameObject());
        containers->Clear();
        return;
    }
    Ref<GameObject>* held = containers->Find(containerName);
    if (held == nullptr)
        return;
    Ref<GameObject> container = *held;
    containers->Remove(containerName);
    if (container)
        Ostrevan::ObjectPoolController::DestroyImmediate(container);
}

void ContainerRegistry::ScheduleDestroy(Ref<GameObject> target)
{
    EnsureCollections();
    // An object scheduled twice is kept once. No host object is needed for this.
    if (!pendingDestroys->Contains(target))
        pendingDestroys->Add(target);
}

void ContainerRegistry::FlushScheduledDestroys()
{
    EnsureCollections();
    // The entry is taken off before its object is destroyed, and the count is read anew each
    // round, so objects scheduled during a destroy are handled in the same flush.
    while (pendingDestroys->Count() > 0)
    {
        Ref<GameObject> first = (*pendingDestroys)[0];
        pendingDestroys->RemoveAt(0);
        // An object destroyed since it was scheduled is skipped.
        if (first)
            Ostrevan::ObjectPoolController::DestroyImmediate(first);
    }
}

int32_t ContainerRegistry::get_PendingDestroyCount()
{
    EnsureCollections();
    return pendingDestroys->Count();
}
} // namespace Brenvik
