#include "Runtime/Mono/ScriptingMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"

namespace ScriptingMessagesCpp
{
bool Send(GameObject& gameObject, const char* methodName, uint32_t nameHash, ScriptingObjectPtr value)
{
    if (!gameObject.IsActive())
        return false;
    if ((GetDisallowedCallFlags() & kDisallowSendMessage) != 0)
        WarningString("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool called = false;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || component->GetTypeRecord() != MonoBehaviour::GetTypeStatic())
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        if (behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method =
            LazyScriptCache::FindMethod(behaviour->GetManagedRef().GetScriptClass(), methodName, nameHash);
        if (method == nullptr)
            continue;
        behaviour->CallMethodOrCoroutine(method, value);
        called = true;
        if (FindLiveObject(gameObjectID) != &gameObject)
            return true;
    }
    return called;
}

bool Broadcast(GameObject& gameObject, const char* methodName, uint32_t nameHash, ScriptingObjectPtr value)
{
    // A receiver may destroy the game object itself: then there is no hierarchy left to walk.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool called = Send(gameObject, methodName, nameHash, value);
    if (FindLiveObject(gameObjectID) != &gameObject)
        return called;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return called;
    dynamic_array<int32_t> children(kMemTempAlloc);
    children.reserve(transform->GetChildrenCount());
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        children.push_back(transform->GetChild(i).GetGameObject().GetInstanceID());
    for (int32_t id : children)
        if (GameObject* child = DynamicObjectCast<GameObject>(FindLiveObject(id)))
            called = Broadcast(*child, methodName, nameHash, value) || called;
    return called;
}
} // namespace ScriptingMessagesCpp

bool Scripting::SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value,
                                     int32_t /*options*/)
{
    const uint32_t nameHash = methodName != nullptr ? LazyScriptCache::HashMethodName(methodName) : 0;
    return ScriptingMessagesCpp::Send(gameObject, methodName, nameHash, value);
}

bool Scripting::BroadcastScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value,
                                          int32_t /*options*/)
{
    const uint32_t nameHash = methodName != nullptr ? LazyScriptCache::HashMethodName(methodName) : 0;
    return ScriptingMessagesCpp::Broadcast(gameObject, methodName, nameHash, value);
}
