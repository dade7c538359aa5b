#include "Runtime/Mono/ScriptingMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

namespace ScriptingMessagesCpp
{
// Out of line: inlined, the look-up's hashing is set up before every walk, though it is needed only
// after an unregistration.
[[gnu::noinline]] bool IsNoLongerLive(int32_t instanceID, const Object* object)
{
    return FindLiveObject(instanceID) != object;
}

bool Send(GameObject& gameObject, LazyScriptCache::NameLookup& lookup, ScriptingObjectPtr value)
{
    if (!gameObject.IsActive())
        return false;
    if ((GetDisallowedCallFlags() & kDisallowSendMessage) != 0)
        WarningString("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool called = false;
    // The component list's type index names the exact class without a virtual call.
    const int32_t behaviourType = static_cast<int32_t>(MonoBehaviour::GetTypeStatic()->typeIndex);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || gameObject.GetComponentTypeIndexAtIndex(i) != behaviourType)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        if (behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = lookup.Find(behaviour->GetManagedRef().GetScriptClass());
        if (method == nullptr)
            continue;
        const uint64_t unregistered = GetUnregisterCount();
        behaviour->CallMethodOrCoroutine(method, value);
        called = true;
        // Only an unregistration can have destroyed the game object; most receivers destroy nothing.
        if (GetUnregisterCount() != unregistered && IsNoLongerLive(gameObjectID, &gameObject))
            return true;
    }
    return called;
}

bool Broadcast(GameObject& gameObject, LazyScriptCache::NameLookup& lookup, ScriptingObjectPtr value)
{
    // A receiver may destroy the game object itself: then there is no hierarchy left to walk.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    const uint64_t unregisteredBefore = GetUnregisterCount();
    bool called = Send(gameObject, lookup, value);
    if (GetUnregisterCount() != unregisteredBefore && IsNoLongerLive(gameObjectID, &gameObject))
        return called;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return called;
    struct Child
    {
        int32_t id;
        GameObject* gameObject;
    };
    // A few children's snapshot stays on the stack.
    constexpr size_t kStackChildren = 32;
    const size_t childCount = transform->GetChildrenCount();
    if (childCount == 0)
        return called;
    Child stackChildren[kStackChildren];
    dynamic_array<Child> heapChildren(kMemTempAlloc);
    Child* children = stackChildren;
    if (childCount > kStackChildren)
    {
        heapChildren.resize_uninitialized(childCount);
        children = heapChildren.data();
    }
    for (size_t i = 0; i < childCount; ++i)
    {
        GameObject& child = transform->GetChild(i).GetGameObject();
        children[i] = Child{child.GetInstanceID(), &child};
    }
    // While nothing was unregistered every child taken is still live, so its look-up can be skipped.
    const uint64_t unregisteredAtSnapshot = GetUnregisterCount();
    for (size_t i = 0; i < childCount; ++i)
    {
        const Child& each = children[i];
        GameObject* child = GetUnregisterCount() == unregisteredAtSnapshot
                                ? each.gameObject
                                : DynamicObjectCast<GameObject>(FindLiveObject(each.id));
        if (child != nullptr)
            called = Broadcast(*child, lookup, value) || called;
    }
    return called;
}
} // namespace ScriptingMessagesCpp

bool Scripting::SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value,
                                     int32_t /*options*/)
{
    LazyScriptCache::NameLookup lookup(methodName);
    return ScriptingMessagesCpp::Send(gameObject, lookup, value);
}

bool Scripting::BroadcastScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value,
                                          int32_t /*options*/)
{
    LazyScriptCache::NameLookup lookup(methodName);
    return ScriptingMessagesCpp::Broadcast(gameObject, lookup, value);
}
