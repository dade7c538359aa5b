#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Transform/Transform.h"

Component* AddComponent(GameObject& gameObject, const TypeRecord* type)
{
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
    Transform* const existing = isTransform ? gameObject.QueryTransform() : nullptr;
    QUARN_FAIL_RETURN_IF(existing != nullptr && existing->GetTypeRecord() == type, nullptr,
                         Format("AddComponent: game object '%s' already has a %s.", gameObject.GetName(), type->name)
                             .c_str(),
                         gameObjectID);

    Component* component = static_cast<Component*>(
        Object::Produce(Component::GetTypeStatic(), type, 0, kMemBaseObject, ObjectCreationMode::Default));
    QUARN_FAIL_RETURN_IF(component == nullptr, nullptr,
                         Format("AddComponent: a component of class '%s' could not be created.", type->name).c_str(),
                         gameObjectID);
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
    component->Reset();
    component->ResetFromSurroundings();
    component->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);

    const int32_t componentID = component->GetInstanceID();
    MessageData data;
    data.SetData<Object*>(component, Component::GetTypeStatic());
    gameObject.SendMessageAny(kOnDidAddComponent, data);
    return FindLiveObject(componentID) == component ? component : nullptr;
}
