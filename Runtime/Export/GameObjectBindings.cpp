// The natives of the script classes QuarnEngine.GameObject and QuarnEngine.Component that create game
// objects, add and find components, reach the transform and game object links, read tags, search by
// name and tag and send script messages. The plain state natives of GameObject (layer, activity) are
// in ObjectBindings.cpp. Main thread.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Scripting/GameObjectQueries.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Scripting/ComponentSearch.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingAddComponent.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingStringArgument.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/ScriptingTypes/ScriptingReferenceStore.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace GameObjectBindingsCpp
{
ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The script-side generic get keeps a two-slot record and passes the address just past the result
// slot; the result goes into the slot before it.
ScriptingObjectPtr* ResultSlotBefore(void* oneFurtherThanResultValue)
{
    return static_cast<ScriptingObjectPtr*>(oneFurtherThanResultValue) - 1;
}

// The tag name a comparison resolved last, with its number, while no tag manager changed: a test of
// many objects against one name (the ground test of every collider a ray crosses) converts the name and
// looks it up once. Only names that resolved are kept (an unknown or empty one is looked up, and
// logged, at every comparison), and only short ones, in place.
struct RememberedTag
{
    static constexpr int32_t kLongest = 32;
    char16_t name[kLongest];
    int32_t length = -1;
    const TagManager* manager = nullptr;
    uint32_t changes = 0;
    int32_t number = -1;
};
thread_local RememberedTag t_LastTag;

bool RecallTagNumber(ScriptingStringPtr tag, int32_t& number)
{
    const RememberedTag& last = t_LastTag;
    if (tag == nullptr || last.length < 0 || ScriptingStringGetLength(tag) != last.length ||
        last.changes != TagManager::GetTagChangeCount() || last.manager != GetTagManagerIfExists() ||
        std::memcmp(ScriptingStringGetChars(tag), last.name, sizeof(char16_t) * last.length) != 0)
        return false;
    number = last.number;
    return true;
}

void RememberTagNumber(ScriptingStringPtr tag, int32_t number)
{
    if (tag == nullptr || number < 0)
        return;
    const int32_t length = ScriptingStringGetLength(tag);
    if (length > RememberedTag::kLongest)
        return;
    RememberedTag& last = t_LastTag;
    std::memcpy(last.name, ScriptingStringGetChars(tag), sizeof(char16_t) * length);
    last.length = length;
    last.manager = GetTagManagerIfExists();
    last.changes = TagManager::GetTagChangeCount();
    last.number = number;
}

GetComponentsRequest SingleRequest(GameObject& gameObject, ScriptingSystemTypePtr type)
{
    GetComponentsRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.singleResult = true;
    return request;
}

// The component's game object, or NullReferenceException when it has none.
GameObject& GameObjectOfComponent(ScriptingObjectPtr self)
{
    GameObject* gameObject = GetNativeOfScriptObject<Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        ScriptingRaiseNullReferenceException();
    return *gameObject;
}
} // namespace GameObjectBindingsCpp

namespace GameObjectBindings
{
using namespace GameObjectBindingsCpp;

// The script object under construction becomes the new game object's wrapper.
void Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ScriptingStringArgument text(name);
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents(text.IsNull() ? "New Game Object" : text.ToCStringOrNull(),
                                                            true, 0, kTransformOnly);
    AttachScriptingWrapper(self, &gameObject);
}

ScriptingObjectPtr Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingSystemTypePtr componentType)
{
    return MonoAddComponentWithType(GetNativeOfScriptObject<GameObject>(self), componentType);
}

// The object alone, inactive or not.
ScriptingObjectPtr GetComponent(ScriptingObjectPtr self, ScriptingSystemTypePtr type)
{
    GetComponentsRequest request = SingleRequest(GetNativeOfScriptObject<GameObject>(self), type);
    request.includeInactive = true;
    return GetComponentsImplementationOrRaise(request);
}

ScriptingObjectPtr GetComponentInChildren(ScriptingObjectPtr self, ScriptingSystemTypePtr type, bool includeInactive)
{
    GetComponentsRequest request = SingleRequest(GetNativeOfScriptObject<GameObject>(self), type);
    request.recursive = true;
    request.includeInactive = includeInactive;
    return GetComponentsImplementationOrRaise(request);
}

// Upwards, skipping every object not active in the hierarchy (the starting one too).
ScriptingObjectPtr GetComponentInParent(ScriptingObjectPtr self, ScriptingSystemTypePtr type)
{
    GetComponentsRequest request = SingleRequest(GetNativeOfScriptObject<GameObject>(self), type);
    request.recursive = true;
    request.direction = 1;
    return GetComponentsImplementationOrRaise(request);
}

ScriptingArrayPtr GetComponentsInternal(ScriptingObjectPtr self, ScriptingSystemTypePtr type,
                                        bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive,
                                        bool reverse, ScriptingObjectPtr resultList)
{
    GetComponentsRequest request;
    request.gameObject = &GetNativeOfScriptObject<GameObject>(self);
    request.type = type;
    request.resultList = resultList;
    request.recursive = recursive;
    request.includeInactive = includeInactive;
    request.direction = reverse ? 1 : 0;
    request.searchTypeAsElementType = useSearchTypeAsArrayReturnType;
    return reinterpret_cast<ScriptingArrayPtr>(GetComponentsImplementationOrRaise(request));
}

void GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypePtr type, void* oneFurtherThanResultValue)
{
    ::GetComponentFastPath(GetNativeOfScriptObject<GameObject>(self), type,
                           ResultSlotBefore(oneFurtherThanResultValue));
}

// The first component, which is always the transform.
ScriptingObjectPtr get_transform(ScriptingObjectPtr self)
{
    GameObject& gameObject = GetNativeOfScriptObject<GameObject>(self);
    return gameObject.GetComponentCount() > 0 ? WrapperOf(gameObject.GetComponentPtrAtIndex(0)) : nullptr;
}

ScriptingStringPtr get_tag(ScriptingObjectPtr self)
{
    GameObject& gameObject = GetNativeOfScriptObject<GameObject>(self);
    TagManager* tags = GetTagManagerIfExists();
    const core::string name = tags != nullptr ? tags->TagToString(gameObject.GetTag()) : core::string();
    if (name.empty())
        ScriptingRaiseEngineException("GameObject has undefined tag!");
    return ScriptingStringNew(name.c_str());
}

// An undefined or empty tag name is logged against the game object and compares false.
bool CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    GameObject& gameObject = GetNativeOfScriptObject<GameObject>(self);
    int32_t number = -1;
    if (!GameObjectBindingsCpp::RecallTagNumber(tag, number))
    {
        ScriptingStringArgument name(tag);
        number = TagStringToIDLogged(name.ToCStringOrNull(), &gameObject);
        GameObjectBindingsCpp::RememberTagNumber(tag, number);
    }
    return number >= 0 && static_cast<uint32_t>(number) == gameObject.GetTag();
}

// Here an undefined tag raises QuarnException and an empty one ArgumentException.
ScriptingObjectPtr FindGameObjectWithTag(ScriptingStringPtr tag)
{
    ScriptingStringArgument name(tag);
    ScriptingExceptionPtr exception = nullptr;
    const int32_t number = TagStringToIDWithException(name.ToCStringOrNull(), &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
    return number >= 0 ? WrapperOf(::FindGameObjectWithTag(static_cast<uint32_t>(number))) : nullptr;
}

ScriptingArrayPtr FindGameObjectsWithTag(ScriptingStringPtr tag)
{
    ScriptingStringArgument name(tag);
    ScriptingExceptionPtr exception = nullptr;
    const int32_t number = TagStringToIDWithException(name.ToCStringOrNull(), &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
    dynamic_array<GameObject*> found(kMemTempAlloc);
    if (number >= 0)
        ::FindGameObjectsWithTag(static_cast<uint32_t>(number), found);
    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    wrappers.reserve(found.size());
    for (GameObject* gameObject : found)
        wrappers.push_back(WrapperOf(gameObject));
    return MakeObjectArrayOfClass(wrappers.data(), static_cast<int32_t>(wrappers.size()),
                                  GetCoreScriptingClasses()->gameObject);
}

ScriptingObjectPtr Find(ScriptingStringPtr name)
{
    ScriptingStringArgument path(name);
    if (path.IsNull() || path.ToCoreString().empty())
        return nullptr;
    Transform* found = FindActiveTransformWithPath(path.ToCStringOrNull());
    return found != nullptr ? WrapperOf(found->GetGameObjectPtr()) : nullptr;
}

void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
{
    ScriptingStringArgument method(methodName);
    GameObject& gameObject = GetNativeOfScriptObject<GameObject>(self);
    Scripting::SendScriptingMessage(gameObject, method.ToCoreString().c_str(), value, options);
}

void BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr parameter,
                      int32_t options)
{
    ScriptingStringArgument method(methodName);
    GameObject& gameObject = GetNativeOfScriptObject<GameObject>(self);
    Scripting::BroadcastScriptingMessage(gameObject, method.ToCoreString().c_str(), parameter, options);
}
} // namespace GameObjectBindings

namespace ComponentBindings
{
using namespace GameObjectBindingsCpp;

ScriptingObjectPtr get_gameObject(ScriptingObjectPtr self)
{
    return WrapperOf(GetNativeOfScriptObject<Component>(self).GetGameObjectPtr());
}

ScriptingObjectPtr get_transform(ScriptingObjectPtr self)
{
    GameObject* gameObject = GetNativeOfScriptObject<Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        ScriptingRaiseEngineException("The component is not attached to any game object!");
    return WrapperOf(gameObject->QueryTransform());
}

void GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypePtr type, void* oneFurtherThanResultValue)
{
    ::GetComponentFastPath(GameObjectOfComponent(self), type, ResultSlotBefore(oneFurtherThanResultValue));
}

// By type name: an engine class of that exact name first, then a script class.
ScriptingObjectPtr GetComponent(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    ScriptingStringArgument name(type);
    GameObject* gameObject = GetNativeOfScriptObject<Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr || name.IsNull())
        return nullptr;
    return GetComponentByTypeName(*gameObject, name.ToCStringOrNull());
}

void GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingSystemTypePtr searchType,
                                  ScriptingObjectPtr resultList)
{
    GetComponentsRequest request;
    request.gameObject = &GameObjectOfComponent(self);
    request.type = searchType;
    request.resultList = resultList;
    request.includeInactive = true;
    GetComponentsImplementationOrRaise(request);
}

void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
{
    ScriptingStringArgument method(methodName);
    GameObject& gameObject = GameObjectOfComponent(self);
    Scripting::SendScriptingMessage(gameObject, method.ToCoreString().c_str(), value, options);
}
} // namespace ComponentBindings
