#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

Component* AddComponent(GameObject& gameObject, const TypeRecord* type)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    if (type == nullptr || type->createFunction == nullptr || !type->IsDerivedFrom(Component::GetTypeStatic()))
    {
        ErrorStringObject(Format("AddComponent: '%s' is not a component class that can be created.",
                                 type != nullptr ? type->name : "null")
                              .c_str(),
                          gameObjectID);
        return nullptr;
    }
    if (gameObject.IsDestroying())
    {
        ErrorStringObject(Format("AddComponent: game object '%s' is being destroyed.", gameObject.GetName()).c_str(),
                          gameObjectID);
        return nullptr;
    }
    // The hierarchy hangs off the one transform at index 0; a second one would be merged away.
    const bool isTransform = type->IsDerivedFrom(Transform::GetTypeStatic());
    if (isTransform && gameObject.QueryTransform() != nullptr)
    {
        ErrorStringObject(Format("AddComponent: game object '%s' already has a transform; it can hold only one.",
                                 gameObject.GetName())
                              .c_str(),
                          gameObjectID);
        return nullptr;
    }

    Component* component = static_cast<Component*>(
        Object::Produce(Component::GetTypeStatic(), type, 0, kMemBaseObject, ObjectCreationMode::Default));
    if (component == nullptr)
    {
        ErrorStringObject(Format("AddComponent: a component of class '%s' could not be created.", type->name).c_str(),
                          gameObjectID);
        return nullptr;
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
