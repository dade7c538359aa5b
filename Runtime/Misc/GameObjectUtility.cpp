/*
 * Adds components to game objects and destroys engine objects at once, checking each request
 * before anything changes. Handlers run in the middle of these operations and may destroy the very
 * object being worked on, so instance IDs are read beforehand and looked up in the object registry
 * afterwards; a pointer is used again only if its ID still leads to it. DestroyObjectHighLevel
 * sends game objects and components to their own routines, which check, deactivate, look again and
 * then destroy. A game object's hierarchy is marked as a whole before its first member is
 * destroyed.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

Component* AddComponent(GameObject& gameObject, const TypeRecord* type)
{
    // Read once, up front, as the object that the refusals below are logged against.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    QUARN_FAIL_RETURN_IF(
        type == nullptr || type->createFunction == nullptr || !type->IsDerivedFrom(Component::GetTypeStatic()), nullptr,
        Format("AddComponent: '%s' is not a component class that can be created.",
               type != nullptr ? type->name : "null")
            .c_str(),
        gameObjectID);
    QUARN_FAIL_RETURN_IF(gameObject.IsDestroying(), nullptr,
                         Format("AddComponent: game object '%s' is being destroyed.", gameObject.GetName()).c_str(),
                         gameObjectID);
    // The hierarchy hangs off the one transform at index 0: a second transform replaces it.
    const bool isTransform = type->IsDerivedFrom(Transform::GetTypeStatic());
    // Stays null for an ordinary component, so neither the duplicate test nor the replacement
    // below applies to it. The test compares exact classes: a transform class derived from the
    // present one is no duplicate and goes on to replace it.
    Transform* const existing = isTransform ? gameObject.QueryTransform() : nullptr;
    QUARN_FAIL_RETURN_IF(existing != nullptr && existing->GetTypeRecord() == type, nullptr,
                         Format("AddComponent: game object '%s' already has a %s.", gameObject.GetName(), type->name)
                             .c_str(),
                         gameObjectID);

    // The cast needs no run-time check, because the first refusal above already required a class
    // derived from Component.
    Component* component = static_cast<Component*>(
        Object::Produce(Component::GetTypeStatic(), type, 0, kMemBaseObject, ObjectCreationMode::Default));
    QUARN_FAIL_RETURN_IF(component == nullptr, nullptr,
                         Format("AddComponent: a component of class '%s' could not be created.", type->name).c_str(),
                         gameObjectID);
    // A replacement returns from inside this branch, so the reset, the wake-up and the message
    // further down are not run here for it.
    if (existing != nullptr)
    {
        // Takes the old transform's place (father, children, slot); the old one is destroyed.
        gameObject.ReplaceTransform(static_cast<Transform*>(component));
        return FindLiveObject(component->GetInstanceID()) == component ? component : nullptr;
    }
    if (isTransform)
        gameObject.InsertComponentAtFront(component);
    else
        gameObject.AddComponentInternal(component);
    // The component is attached before these three calls, so they find it on its game object.
    // Waking comes last, once both resets have set its values.
    component->Reset();
    component->ResetFromSurroundings();
    component->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);

    // Taken before the message goes out. A handler may destroy the component, and then its pointer
    // may only be compared, not followed, which is why the last line looks up this copy.
    const int32_t componentID = component->GetInstanceID();
    MessageData data;
    data.SetData<Object*>(component, Component::GetTypeStatic());
    gameObject.SendMessageAny(kOnDidAddComponent, data);
    return FindLiveObject(componentID) == component ? component : nullptr;
}

namespace GameObjectUtilityCpp
{
// Marks the parent before its children and destroys nothing, so the child list stays still while
// it is walked by index.
void MarkHierarchyDestroying(GameObject& gameObject)
{
    gameObject.WillDestroyGameObject();
    if (Transform* transform = gameObject.QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                MarkHierarchyDestroying(*child);
        }
    }
}

// Children first (their IDs are collected before any is destroyed: destroying one edits the list),
// then the components from the last (the transform at index 0 goes last), then the game object.
void DestroyHierarchy(GameObject& gameObject)
{
    dynamic_array<int32_t> children(kMemTempAlloc);
    if (Transform* transform = gameObject.QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                children.push_back(child->GetInstanceID());
        }
    }
    for (int32_t childID : children)
    {
        // Destroying one child can run code that destroys a sibling; an ID that no longer leads to
        // a live game object is passed over.
        if (GameObject* child = DynamicObjectCast<GameObject>(FindLiveObject(childID)))
            DestroyHierarchy(*child);
    }
    GameObject::Container& components = gameObject.GetComponentContainerInternal();
    while (!components.empty())
    {
        // The entry leaves the list before its component is destroyed, so the list never holds a
        // dead pointer. With the list [transform, A, B] the order is B, A, transform.
        Component* component = components.back().component;
        components.pop_back();
        DestroySingleObject(component);
    }
    DestroySingleObject(&gameObject);
}

// Looks at the direct parent only. A root object, or one without a transform, has no parent to
// wait for and gives false.
bool ParentIsActivating(const GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    return parentObject != nullptr &&
           (parentObject->GetActivationState() & GameObject::kActivationInProgressMask) != 0;
}

// Returns 0 when refused and 1 when the object is gone, whether it was destroyed here or by a
// handler on the way. The refusals stand before the deactivation, so a refused call changes
// nothing.
int DestroyGameObject(GameObject& gameObject)
{
    const int32_t id = gameObject.GetInstanceID();
    QUARN_FAIL_RETURN_IF(gameObject.IsDestroying(), 0,
                         "Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                         "OnDisable or OnDestroy.",
                         id);
    QUARN_FAIL_RETURN_IF((gameObject.GetActivationState() & GameObject::kActivationInProgressMask) != 0, 0,
                         "Cannot destroy GameObject while it is being activated or deactivated.", id);
    QUARN_FAIL_RETURN_IF(ParentIsActivating(gameObject), 0,
                         "Cannot destroy GameObject while it's parent is being activated or deactivated.", id);
    if (gameObject.IsActive())
        gameObject.Deactivate(DeactivateOperation::DestroyGameObject);
    // A handler of the deactivation may have destroyed it already.
    if (FindLiveObject(id) != &gameObject)
        return 1;
    // The whole hierarchy is marked before the first destruction, so a handler that runs during it
    // can neither add components to a member nor destroy one a second time through this path.
    MarkHierarchyDestroying(gameObject);
    DestroyHierarchy(gameObject);
    return 1;
}

// Follows the same pattern as DestroyGameObject, but looks the component up twice, since both the
// deactivation and the removal from the list can run handlers.
int DestroyComponent(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        DestroySingleObject(&component);
        return 1;
    }
    const int32_t id = component.GetInstanceID();
    QUARN_FAIL_RETURN_IF(gameObject->IsDestroying(), 0,
                         "Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                         "OnDisable or OnDestroy.",
                         id);
    QUARN_FAIL_RETURN_IF((gameObject->GetActivationState() & GameObject::kActivationInProgressMask) != 0, 0,
                         "Cannot destroy Component while GameObject is being activated or deactivated.", id);
    // Only the transform that the game object currently reports as its own is protected.
    QUARN_FAIL_RETURN_IF(component.Is<Transform>() && gameObject->QueryTransform() == &component, 0,
                         Format("Can't destroy %s component of '%s'. If you want to destroy the game object, please "
                                "call 'Destroy' on the game object instead. Destroying the %s component is not "
                                "allowed.",
                                component.GetClassName(), gameObject->GetName(), component.GetClassName())
                             .c_str(),
                         id);
    if (gameObject->IsActive())
        component.Deactivate(DeactivateOperation::DestroyComponent);
    if (FindLiveObject(id) != &component)
        return 1;
    // Searched for after the deactivation, because a handler may have moved entries in the list. A
    // negative index means the component is no longer listed, and only the destruction remains.
    const int32_t index = gameObject->GetComponentIndex(&component);
    if (index >= 0)
        gameObject->RemoveComponentAtIndex(static_cast<size_t>(index));
    // The removal sends a message whose handler may already have destroyed the component; without
    // this test it would be destroyed twice.
    if (FindLiveObject(id) == &component)
        DestroySingleObject(&component);
    return 1;
}
} // namespace GameObjectUtilityCpp

// A null object gives 0, like a refusal. An object that is neither a game object nor a component
// has no list to leave and no activation state to respect, so it is destroyed directly.
int DestroyObjectHighLevel(Object* object, bool forced)
{
    if (object == nullptr)
        return 0;
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
        return GameObjectUtilityCpp::DestroyGameObject(*gameObject);
    if (Component* component = DynamicObjectCast<Component>(object))
        return GameObjectUtilityCpp::DestroyComponent(*component);
    DestroySingleObject(object);
    return 1;
}
