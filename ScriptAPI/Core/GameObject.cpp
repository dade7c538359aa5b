/*
 * Carries script calls on a game object to the engine's natives and wraps the raw pointers they
 * return in typed references. The shorter overloads only fill in defaults and call the fullest
 * form, so a change there reaches them all. Plural component searches meet in ComponentsArray,
 * which returns a new array, or ComponentsIntoList, which fills the caller's list; both use one
 * native. Constructing an object creates its native side first and adds components afterwards, and
 * each addition is reported to ComponentChanges.
 */
#include "ScriptAPI/Core/GameObject.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/ComponentChanges.h"

namespace QuarnEngine
{
namespace GameObjectCpp
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;
namespace Types = ScriptBindingTypes;

// The text names the native and its parameter types. Instance natives also receive the object as a
// first argument that the text leaves out, as in AddComponent. This one lists the game object
// openly, because the new object is itself a parameter.
InternalCall<Types::QuarnEngine_GameObject__Internal_CreateGameObject> s_Create(
    "QuarnEngine.GameObject::Internal_CreateGameObject(QuarnEngine.GameObject,System.String)");
InternalCall<Types::QuarnEngine_GameObject__Internal_AddComponentWithType> s_AddComponent(
    "QuarnEngine.GameObject::Internal_AddComponentWithType(System.Type)");
InternalCall<Types::QuarnEngine_GameObject__GetComponent> s_GetComponent(
    "QuarnEngine.GameObject::GetComponent(System.Type)");
InternalCall<Types::QuarnEngine_GameObject__GetComponentInChildren> s_GetComponentInChildren(
    "QuarnEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
InternalCall<Types::QuarnEngine_GameObject__GetComponentInParent> s_GetComponentInParent(
    "QuarnEngine.GameObject::GetComponentInParent(System.Type)");
// The four booleans are, in order, typed, recursive, includeInactive and parents, as
// ComponentsArray passes them. They all have the same type, so the compiler would not notice two
// of them swapped. The last argument is the list to fill, or null to get an array back.
InternalCall<Types::QuarnEngine_GameObject__GetComponentsInternal> s_GetComponentsInternal(
    "QuarnEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
    "System.Boolean,System.Object)");
InternalCall<Types::QuarnEngine_GameObject__get_transform> s_GetTransform("QuarnEngine.GameObject::get_transform()");
InternalCall<Types::QuarnEngine_GameObject__get_layer> s_GetLayer("QuarnEngine.GameObject::get_layer()");
InternalCall<Types::QuarnEngine_GameObject__set_layer> s_SetLayer("QuarnEngine.GameObject::set_layer(System.Int32)");
InternalCall<Types::QuarnEngine_GameObject__SetActive> s_SetActive("QuarnEngine.GameObject::SetActive(System.Boolean)");
InternalCall<Types::QuarnEngine_GameObject__get_activeSelf> s_GetActiveSelf("QuarnEngine.GameObject::get_activeSelf()");
InternalCall<Types::QuarnEngine_GameObject__get_activeInHierarchy> s_GetActiveInHierarchy(
    "QuarnEngine.GameObject::get_activeInHierarchy()");
InternalCall<Types::QuarnEngine_GameObject__get_tag> s_GetTag("QuarnEngine.GameObject::get_tag()");
InternalCall<Types::QuarnEngine_GameObject__CompareTag> s_CompareTag("QuarnEngine.GameObject::CompareTag(System.String)");
InternalCall<Types::QuarnEngine_GameObject__FindGameObjectWithTag> s_FindWithTag(
    "QuarnEngine.GameObject::FindGameObjectWithTag(System.String)");
InternalCall<Types::QuarnEngine_GameObject__FindGameObjectsWithTag> s_FindAllWithTag(
    "QuarnEngine.GameObject::FindGameObjectsWithTag(System.String)");
InternalCall<Types::QuarnEngine_GameObject__Find> s_Find("QuarnEngine.GameObject::Find(System.String)");
InternalCall<Types::QuarnEngine_GameObject__SendMessage> s_SendMessage(
    "QuarnEngine.GameObject::SendMessage(System.String,System.Object,QuarnEngine.SendMessageOptions)");
InternalCall<Types::QuarnEngine_GameObject__BroadcastMessage> s_BroadcastMessage(
    "QuarnEngine.GameObject::BroadcastMessage(System.String,System.Object,QuarnEngine.SendMessageOptions)");

// Gives the bare object pointer of a native the reference type the script method declares.
template <class T> Ref<T> Result(System::Object* object)
{
    return Ref<T>::FromObject(object);
}

// The natives return arrays of components; script code sees them as Component[].
Ref<System::Array<Component>> ComponentArray(ScriptingArrayPtr array)
{
    return Ref<System::Array<Component>>::FromObject(reinterpret_cast<System::Object*>(array));
}
} // namespace GameObjectCpp

using GameObjectCpp::Result;

void GameObject::Ctor(ScriptRuntime::Ref<System::String> name)
{
    // The base part is constructed before the native is handed this object.
    Object::Ctor();
    GameObjectCpp::s_Create.Get()(this, name.Get());
}

void GameObject::Ctor()
{
    // The name stays null and goes to the native as a null pointer; no default name is chosen
    // here.
    Ctor(ScriptRuntime::Ref<System::String>());
}

void GameObject::Ctor(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<System::Array<System::Type>> components)
{
    // The game object is created before the array is looked at, so a null array raises when the
    // object already exists. An empty array adds nothing.
    Ctor(name);
    if (components.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Components are added in array order, so the callbacks of an earlier one run before a later
    // one is there. Repeated types are passed on as they come, one call for each entry.
    for (int32_t i = 0; i < components->Length(); ++i)
        AddComponent((*components)[i]);
}

ScriptRuntime::Ref<Component> GameObject::AddComponent(ScriptRuntime::Ref<System::Type> componentType)
{
    // Before and after: the new component's own callbacks run in between.
    ComponentChanges::Note();
    // The result is kept in a local so that the second note can follow the native call and still
    // come before the return.
    ScriptRuntime::Ref<Component> added = Result<Component>(GameObjectCpp::s_AddComponent.Get()(this, componentType.Get()));
    ComponentChanges::Note();
    return added;
}

ScriptRuntime::Ref<Component> GameObject::GetComponent(ScriptRuntime::Ref<System::Type> type)
{
    return Result<Component>(GameObjectCpp::s_GetComponent.Get()(this, type.Get()));
}

void GameObject::GetComponentFastPath(ScriptRuntime::Ref<System::Type> type, void* oneFurtherThanResultValue)
{
    // The address is passed on as it came, without adjustment. Nothing is returned, so an answer
    // can reach the caller only through memory.
    FastPath(type.Get(), oneFurtherThanResultValue);
}

ScriptRuntime::Ref<Component> GameObject::GetComponentInChildren(ScriptRuntime::Ref<System::Type> type,
                                                                 bool includeInactive)
{
    return Result<Component>(GameObjectCpp::s_GetComponentInChildren.Get()(this, type.Get(), includeInactive));
}

ScriptRuntime::Ref<Component> GameObject::GetComponentInChildren(ScriptRuntime::Ref<System::Type> type)
{
    // Inactive objects are left out unless the caller asks for them with the longer form.
    return GetComponentInChildren(type, false);
}

ScriptRuntime::Ref<Component> GameObject::GetComponentInParent(ScriptRuntime::Ref<System::Type> type)
{
    // Unlike the search in children, this one has no flag for inactive objects to pass on.
    return Result<Component>(GameObjectCpp::s_GetComponentInParent.Get()(this, type.Get()));
}

System::Object* GameObject::ComponentsArray(ScriptRuntime::Ref<System::Type> type, ComponentSearch search)
{
    // The null last argument asks the native for an array instead of filling a list. Search
    // members that a caller does not name take the defaults of ComponentSearch.
    return reinterpret_cast<System::Object*>(GameObjectCpp::s_GetComponentsInternal.Get()(
        this, type.Get(), search.typed, search.recursive, search.includeInactive, search.parents, nullptr));
}

void GameObject::ComponentsIntoList(ScriptRuntime::Ref<System::Type> type, ComponentSearch search, System::Object* list)
{
    // A null list must stop here: to the native it means "return an array", and that return value
    // is dropped below, so the results would be lost without a sign.
    if (list == nullptr)
        ScriptRuntime::ThrowArgumentNull("results");
    // The typed flag is fixed to false, whatever the search says, since the results go into the
    // caller's own list and no array is made.
    GameObjectCpp::s_GetComponentsInternal.Get()(this, type.Get(), false, search.recursive, search.includeInactive,
                                                 search.parents, list);
}

ScriptRuntime::Ref<System::Array<Component>> GameObject::GetComponents(ScriptRuntime::Ref<System::Type> type)
{
    // Neither recursive nor parents is named, so the search stays on this object. Inactive ones
    // are included, so the components of a switched-off object are still found.
    return ScriptRuntime::Cast<System::Array<Component>>(ComponentsArray(type, {.includeInactive = true}));
}

void GameObject::GetComponents(ScriptRuntime::Ref<System::Type> type,
                               ScriptRuntime::Ref<System::Collections::Generic::List<Component>> results)
{
    // Uses the same search as the array form, so both find the same components.
    ComponentsIntoList(type, {.includeInactive = true}, results.GetObject());
}

ScriptRuntime::Ref<System::Array<Component>> GameObject::GetComponentsInChildren(ScriptRuntime::Ref<System::Type> type,
                                                                                 bool includeInactive)
{
    return ScriptRuntime::Cast<System::Array<Component>>(ComponentsArray(type, {.recursive = true, .includeInactive = includeInactive}));
}

ScriptRuntime::Ref<System::Array<Component>> GameObject::GetComponentsInChildren(ScriptRuntime::Ref<System::Type> type)
{
    return GetComponentsInChildren(type, false);
}

ScriptRuntime::Ref<System::Array<Component>> GameObject::GetComponentsInParent(ScriptRuntime::Ref<System::Type> type,
                                                                               bool includeInactive)
{
    // Both flags are needed: recursive makes the search leave this object, and parents turns it
    // upwards instead of down into the children.
    return ScriptRuntime::Cast<System::Array<Component>>(ComponentsArray(
        type, {.recursive = true, .includeInactive = includeInactive, .parents = true}));
}

ScriptRuntime::Ref<System::Array<Component>> GameObject::GetComponentsInParent(ScriptRuntime::Ref<System::Type> type)
{
    // As with children, the short form leaves inactive objects out.
    return GetComponentsInParent(type, false);
}

ScriptRuntime::Ref<Transform> GameObject::get_transform()
{
    return Result<Transform>(GameObjectCpp::s_GetTransform.Get()(this));
}

int32_t GameObject::get_layer()
{
    return GameObjectCpp::s_GetLayer.Get()(this);
}

void GameObject::set_layer(int32_t value)
{
    GameObjectCpp::s_SetLayer.Get()(this, value);
}

void GameObject::SetActive(bool value)
{
    GameObjectCpp::s_SetActive.Get()(this, value);
}

bool GameObject::get_activeSelf()
{
    return GameObjectCpp::s_GetActiveSelf.Get()(this);
}

bool GameObject::get_activeInHierarchy()
{
    return GameObjectCpp::s_GetActiveInHierarchy.Get()(this);
}

ScriptRuntime::Ref<System::String> GameObject::get_tag()
{
    // The native already returns a string pointer, so it is wrapped directly and not through
    // Result.
    return ScriptRuntime::Ref<System::String>(GameObjectCpp::s_GetTag.Get()(this));
}

bool GameObject::CompareTag(ScriptRuntime::Ref<System::String> tag)
{
    // The comparison is made in the native, which returns only the answer; get_tag followed by a
    // comparison would bring the tag string over to script first.
    return GameObjectCpp::s_CompareTag.Get()(this, tag.Get());
}

ScriptRuntime::Ref<GameObject> GameObject::FindGameObjectWithTag(ScriptRuntime::Ref<System::String> tag)
{
    // A static lookup: the native gets the tag alone, with no object in front.
    return Result<GameObject>(GameObjectCpp::s_FindWithTag.Get()(tag.Get()));
}

ScriptRuntime::Ref<GameObject> GameObject::FindWithTag(ScriptRuntime::Ref<System::String> tag)
{
    // A second name for FindGameObjectWithTag, with the same result.
    return FindGameObjectWithTag(tag);
}

ScriptRuntime::Ref<System::Array<GameObject>> GameObject::FindGameObjectsWithTag(ScriptRuntime::Ref<System::String> tag)
{
    ScriptingArrayPtr found = GameObjectCpp::s_FindAllWithTag.Get()(tag.Get());
    // The native's array pointer type is not related to System::Object in C++, so it needs a cast
    // before it can be wrapped as an array of game objects.
    return ScriptRuntime::Ref<System::Array<GameObject>>::FromObject(reinterpret_cast<System::Object*>(found));
}

ScriptRuntime::Ref<GameObject> GameObject::Find(ScriptRuntime::Ref<System::String> name)
{
    return Result<GameObject>(GameObjectCpp::s_Find.Get()(name.Get()));
}

void GameObject::SendMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> value,
                             SendMessageOptions options)
{
    // All the SendMessage forms end here. The options go over as a plain int32, which is what the
    // native takes for the enum.
    GameObjectCpp::s_SendMessage.Get()(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void GameObject::SendMessage(ScriptRuntime::Ref<System::String> methodName, SendMessageOptions options)
{
    // A second argument of type SendMessageOptions selects this form, so it is read as the options
    // and the message value is null. To send such an enum as the value, box it and use a form that
    // takes an object.
    SendMessage(methodName, ScriptRuntime::Ref<System::Object>(), options);
}

void GameObject::SendMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> value)
{
    // Without options a receiver is required; pass other options through the three-argument form
    // to change that.
    SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
}

void GameObject::SendMessage(ScriptRuntime::Ref<System::String> methodName)
{
    SendMessage(methodName, ScriptRuntime::Ref<System::Object>(), SendMessageOptions::RequireReceiver);
}

void GameObject::BroadcastMessage(ScriptRuntime::Ref<System::String> methodName,
                                  ScriptRuntime::Ref<System::Object> parameter, SendMessageOptions options)
{
    // Takes the same arguments as SendMessage but goes to its own native, so a change to one does
    // not affect the other.
    GameObjectCpp::s_BroadcastMessage.Get()(this, methodName.Get(), parameter.Get(), static_cast<int32_t>(options));
}

void GameObject::BroadcastMessage(ScriptRuntime::Ref<System::String> methodName,
                                  ScriptRuntime::Ref<System::Object> parameter)
{
    BroadcastMessage(methodName, parameter, SendMessageOptions::RequireReceiver);
}

void GameObject::BroadcastMessage(ScriptRuntime::Ref<System::String> methodName)
{
    // Sends a null parameter and requires a receiver, the same defaults as the shortest
    // SendMessage.
    BroadcastMessage(methodName, ScriptRuntime::Ref<System::Object>(), SendMessageOptions::RequireReceiver);
}
} // namespace QuarnEngine
