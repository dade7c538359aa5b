/*
 * Gives scripts a component's view of its game object, by two routes. Some members call a native
 * directly with this component as the receiver: the transform and game object links, the lookup by
 * type name, the list-filling search and messages. The others fetch the game object first and
 * forward to its member of the same name, so their results and errors are decided there. Short
 * overloads fill in defaults and call the fullest one, which keeps each native call in one place.
 */
#include "ScriptAPI/Core/Component.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/GameObject.h"

namespace QuarnEngine
{
namespace ComponentCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// Each binding pairs a C++ signature type with the native's full name and parameter list. The two
// describe the same function, so a change to one needs the matching change to the other.
InternalCall<Types::QuarnEngine_Component__get_transform> s_GetTransform("QuarnEngine.Component::get_transform()");
InternalCall<Types::QuarnEngine_Component__get_gameObject> s_GetGameObject("QuarnEngine.Component::get_gameObject()");
InternalCall<Types::QuarnEngine_Component__GetComponent> s_GetComponentByName(
    "QuarnEngine.Component::GetComponent(System.String)");
// The list parameter is a plain System.Object here, which lets one native serve lists of different
// element types.
InternalCall<Types::QuarnEngine_Component__GetComponentsForListInternal> s_GetComponentsForList(
    "QuarnEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
InternalCall<Types::QuarnEngine_Component__SendMessage> s_SendMessage(
    "QuarnEngine.Component::SendMessage(System.String,System.Object,QuarnEngine.SendMessageOptions)");
} // namespace ComponentCpp

// The native returns a bare object pointer; FromObject turns it into the typed reference that
// scripts hold.
ScriptRuntime::Ref<Transform> Component::get_transform()
{
    return ScriptRuntime::Ref<Transform>::FromObject(ComponentCpp::s_GetTransform.Get()(this));
}

ScriptRuntime::Ref<GameObject> Component::get_gameObject()
{
    return ScriptRuntime::Ref<GameObject>::FromObject(ComponentCpp::s_GetGameObject.Get()(this));
}

// Members over the game object raise NullReferenceException (from the runtime) when there is none.
ScriptRuntime::Ref<Component> Component::GetComponent(ScriptRuntime::Ref<System::Type> type)
{
    return get_gameObject()->GetComponent(type);
}

// Unlike the lookup by type object, this one does not pass through the game object wrapper: the
// native receives the component itself.
ScriptRuntime::Ref<Component> Component::GetComponent(ScriptRuntime::Ref<System::String> type)
{
    return ScriptRuntime::Ref<Component>::FromObject(ComponentCpp::s_GetComponentByName.Get()(this, type.Get()));
}

// The result comes back through memory, not as a return value: the pointer passed is one slot past
// the one written. With 8-byte pointers, a result slot at address 1000 is passed as 1008. The type
// parameter holds its reference until FastPath, which takes a bare pointer, has returned.
void Component::GetComponentFastPath(ScriptRuntime::Ref<System::Type> type, void* oneFurtherThanResultValue)
{
    FastPath(type.Get(), oneFurtherThanResultValue);
}

ScriptRuntime::Ref<Component> Component::GetComponentInChildren(ScriptRuntime::Ref<System::Type> t, bool includeInactive)
{
    return get_gameObject()->GetComponentInChildren(t, includeInactive);
}

// Inactive objects are left out unless the caller asks for them.
ScriptRuntime::Ref<Component> Component::GetComponentInChildren(ScriptRuntime::Ref<System::Type> t)
{
    return GetComponentInChildren(t, false);
}

ScriptRuntime::Ref<Component> Component::GetComponentInParent(ScriptRuntime::Ref<System::Type> t)
{
    return get_gameObject()->GetComponentInParent(t);
}

ScriptRuntime::Ref<System::Array<Component>> Component::GetComponents(ScriptRuntime::Ref<System::Type> type)
{
    return get_gameObject()->GetComponents(type);
}

void Component::GetComponents(ScriptRuntime::Ref<System::Type> type,
                              ScriptRuntime::Ref<System::Collections::Generic::List<Component>> results)
{
    // Checked on this side so that the script gets an exception naming the argument before the
    // native is reached. The type is passed on unchecked.
    if (results.IsNull())
        ScriptRuntime::ThrowArgumentNull("results");
    ComponentCpp::s_GetComponentsForList.Get()(this, type.Get(), results.GetObject());
}

ScriptRuntime::Ref<System::Array<Component>> Component::GetComponentsInChildren(ScriptRuntime::Ref<System::Type> t,
                                                                                bool includeInactive)
{
    return get_gameObject()->GetComponentsInChildren(t, includeInactive);
}

ScriptRuntime::Ref<System::Array<Component>> Component::GetComponentsInChildren(ScriptRuntime::Ref<System::Type> t)
{
    return GetComponentsInChildren(t, false);
}

ScriptRuntime::Ref<System::Array<Component>> Component::GetComponentsInParent(ScriptRuntime::Ref<System::Type> t,
                                                                              bool includeInactive)
{
    return get_gameObject()->GetComponentsInParent(t, includeInactive);
}

// Same default as the child searches: no inactive objects.
ScriptRuntime::Ref<System::Array<Component>> Component::GetComponentsInParent(ScriptRuntime::Ref<System::Type> t)
{
    return GetComponentsInParent(t, false);
}

// The tag belongs to the game object, so all components on one object report the same one.
ScriptRuntime::Ref<System::String> Component::get_tag()
{
    return get_gameObject()->get_tag();
}

bool Component::CompareTag(ScriptRuntime::Ref<System::String> tag)
{
    return get_gameObject()->CompareTag(tag);
}

void Component::SendMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> value,
                            SendMessageOptions options)
{
    // The native takes the options as a 32-bit integer, which is the enum's underlying type, so
    // the cast loses nothing.
    ComponentCpp::s_SendMessage.Get()(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void Component::SendMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> value)
{
    SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
}

// An empty reference stands for "no value" and reaches the native as a null argument.
void Component::SendMessage(ScriptRuntime::Ref<System::String> methodName)
{
    SendMessage(methodName, ScriptRuntime::Ref<System::Object>(), SendMessageOptions::RequireReceiver);
}

void Component::SendMessage(ScriptRuntime::Ref<System::String> methodName, SendMessageOptions options)
{
    SendMessage(methodName, ScriptRuntime::Ref<System::Object>(), options);
}
} // namespace QuarnEngine
