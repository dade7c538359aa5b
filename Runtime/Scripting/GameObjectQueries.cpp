/*
 * Answers scene queries by walking engine structures: the list of tagged objects for tags,
 * transform links for components above or below an object, and a list of instance IDs for a
 * broadcast. The two tag name functions share one look-up with distinct negative codes and differ
 * in how they report a refusal. The path functions build on one another, from object to transform,
 * then path, then message.
 */
#include "Runtime/Scripting/GameObjectQueries.h"

#include "Runtime/BaseClasses/ActiveGameObjectLists.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

namespace GameObjectQueriesLocal
{
// Pre-order; a transform without a game object is left out with what is below it.
void CollectInChildren(const GameObject& top, bool includeInactive, const TypeRecord* type,
                       dynamic_array<Component*>& out)
{
    // The activity test covers one object's own components and does not steer the walk: with
    // inactive ones left out, an inactive object adds nothing, yet its children are still visited
    // and tested themselves.
    auto collect = [includeInactive, type, &out](const GameObject& gameObject)
    {
        if (includeInactive || gameObject.IsActive())
            for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
                if (TypeRecord::IsTypeIndexDerivedFrom(static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i)), type))
                    out.push_back(gameObject.GetComponentPtrAtIndex(i));
    };
    // The top object is collected before its transform is asked for, so an object without one
    // still yields its own components.
    collect(top);
    if (Transform* transform = top.QueryTransform())
        WalkDescendants(*transform,
                        [&collect](Transform& child)
                        {
                            const GameObject* gameObject = child.GetGameObjectPtr();
                            if (gameObject == nullptr)
                                return HierarchyWalkStep::kSkipChildren;
                            collect(*gameObject);
                            return HierarchyWalkStep::kDescend;
                        });
}

// Both codes are negative, so the sign alone tells a refusal from a tag, and different, so that
// callers can pick the message. They stay internal: both callers turn -2 and -1 into -1.
constexpr int32_t kEmptyTagName = -2;
constexpr int32_t kUndefinedTag = -1;

// The tag number, or which of the two rules refused the name.
int32_t LookUpTag(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return kEmptyTagName;
    TagManager* tags = GetTagManagerIfExists();
    // Without a tag manager a non-empty name counts as undefined, the same as a name the manager
    // does not know.
    const int32_t tag = tags != nullptr ? tags->StringToTag(core::string(name)) : -1;
    return tag < 0 ? kUndefinedTag : tag;
}
} // namespace GameObjectQueriesLocal

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    for (ListNode<GameObject>* node = lists->tagged.Front(); node != nullptr; node = lists->tagged.Next(*node))
        if (node->GetData()->GetTag() == tag)
            return node->GetData();
    return nullptr;
}

void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& out)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return;
    for (ListNode<GameObject>* node = lists->tagged.Front(); node != nullptr; node = lists->tagged.Next(*node))
        if (node->GetData()->GetTag() == tag)
            out.push_back(node->GetData());
}

int32_t TagStringToIDLogged(const char* name, const Object* context)
{
    const int32_t contextID = context != nullptr ? context->GetInstanceID() : 0;
    const int32_t tag = GameObjectQueriesLocal::LookUpTag(name);
    if (tag == GameObjectQueriesLocal::kEmptyTagName)
        ErrorStringObject("Tag: tag name is null or empty.", contextID);
    else if (tag == GameObjectQueriesLocal::kUndefinedTag)
        ErrorStringObject(Format("Tag: %s is not defined.", name).c_str(), contextID);
    return tag < 0 ? -1 : tag;
}

int32_t TagStringToIDWithException(const char* name, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    const int32_t tag = GameObjectQueriesLocal::LookUpTag(name);
    if (tag == GameObjectQueriesLocal::kEmptyTagName)
        *exception = ScriptingCreateArgumentException("Tag: tag name is null or empty.");
    else if (tag == GameObjectQueriesLocal::kUndefinedTag)
        *exception = ScriptingCreateEngineException("Tag: %s is not defined.", name);
    // A caller has to test this number, not just the exception: creating the exception can give
    // null, and -1 is then the only sign of the refusal.
    return tag < 0 ? -1 : tag;
}

Component* GetComponentInParent(const GameObject& gameObject, const TypeRecord* type)
{
    // The object's own level is reached through its transform, so an object without one gives
    // null. A level without a game object is passed over and the climb goes on, whereas the
    // downward walk drops the whole branch there. Activity is not tested.
    for (Transform* level = gameObject.QueryTransform(); level != nullptr; level = level->GetParent())
        if (GameObject* owner = level->GetGameObjectPtr())
            if (Component* found = owner->QueryComponentByType(type))
                return found;
    return nullptr;
}

void GetComponentsInChildren(const GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                             dynamic_array<Component*>& out)
{
    GameObjectQueriesLocal::CollectInChildren(gameObject, includeInactive, type, out);
}

Component* GetTransformOf(Object* object)
{
    if (Component* component = DynamicObjectCast<Component>(object))
        return component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->QueryTransform() : nullptr;
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
        return gameObject->QueryTransform();
    return nullptr;
}

core::string GetHierarchyPath(Object* object)
{
    // The cast holds because GetTransformOf returns either a QueryTransform result or null,
    // although its declared type is the component base.
    Transform* transform = static_cast<Transform*>(GetTransformOf(object));
    if (transform == nullptr)
        return core::string();
    return transform->CalculateTransformPath(nullptr);
}

core::string GetHierarchyPathMessage(Object* object)
{
    const core::string path = GetHierarchyPath(object);
    if (path.empty())
        return core::string();
    return Format("Scene hierarchy path \"%s\"", path.c_str());
}

core::string GetObjectDescription(const Object* object)
{
    if (object == nullptr)
        return core::string("null");
    return Format("%s (QuarnEngine.%s)", object->GetName(), object->GetClassName());
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindInstanceIDsOfType(GameObject::GetTypeStatic(), ids);
    // By ID: a receiver may destroy game objects whose turn is still to come.
    for (int32_t id : ids)
    {
        // Both tests are made when the object's turn comes, so one that an earlier receiver
        // destroyed or deactivated is passed over. One created during the loop gets no message,
        // since the IDs were gathered before it.
        GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(id));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}
