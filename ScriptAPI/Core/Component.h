#pragma once
// QuarnEngine.Component: the script wrapper of a native component (anything attached to a game object).
// Members that concern the whole game object go through the component's game object; the searches,
// links and messages go to the engine through natives. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Object.h"

#include <cstdint>

namespace QuarnEngine
{
class GameObject;

namespace Detail
{
// The generic GetComponent's native, kept in the header so the call inlines into script code.
inline ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Component__GetComponentFastPath>
    g_ComponentGetComponentFastPath("QuarnEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
} // namespace Detail

// Whether a message needs a receiver; the engine ignores it.
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

class Component : public Object
{
    SCRIPT_CLASS(Component, Object)

public:
    ScriptRuntime::Ref<Transform> get_transform();
    ScriptRuntime::Ref<GameObject> get_gameObject();

    ScriptRuntime::Ref<Component> GetComponent(ScriptRuntime::Ref<System::Type> type);
    // By type name: an engine class of that exact name first, then a script class.
    ScriptRuntime::Ref<Component> GetComponent(ScriptRuntime::Ref<System::String> type);
    // Writes the component found (or null) into the slot just before oneFurtherThanResultValue.
    void GetComponentFastPath(ScriptRuntime::Ref<System::Type> type, void* oneFurtherThanResultValue);
    // The same for C++ callers holding the type object uncounted.
    SCRIPT_HIDDEN void FastPath(System::Type* type, void* oneFurtherThanResultValue)
    {
        Detail::g_ComponentGetComponentFastPath.Get()(this, type, oneFurtherThanResultValue);
    }
    ScriptRuntime::Ref<Component> GetComponentInChildren(ScriptRuntime::Ref<System::Type> t, bool includeInactive);
    ScriptRuntime::Ref<Component> GetComponentInChildren(ScriptRuntime::Ref<System::Type> t);
    ScriptRuntime::Ref<Component> GetComponentInParent(ScriptRuntime::Ref<System::Type> t);
    ScriptRuntime::Ref<System::Array<Component>> GetComponents(ScriptRuntime::Ref<System::Type> type);
    // Fills the list (reused: its items grow only when too few).
    void GetComponents(ScriptRuntime::Ref<System::Type> type,
                       ScriptRuntime::Ref<System::Collections::Generic::List<Component>> results);
    ScriptRuntime::Ref<System::Array<Component>> GetComponentsInChildren(ScriptRuntime::Ref<System::Type> t,
                                                                         bool includeInactive);
    ScriptRuntime::Ref<System::Array<Component>> GetComponentsInChildren(ScriptRuntime::Ref<System::Type> t);
    ScriptRuntime::Ref<System::Array<Component>> GetComponentsInParent(ScriptRuntime::Ref<System::Type> t,
                                                                       bool includeInactive);
    ScriptRuntime::Ref<System::Array<Component>> GetComponentsInParent(ScriptRuntime::Ref<System::Type> t);

    ScriptRuntime::Ref<System::String> get_tag();
    bool CompareTag(ScriptRuntime::Ref<System::String> tag);

    void SendMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> value,
                     SendMessageOptions options);
    void SendMessage(ScriptRuntime::Ref<System::String> methodName, ScriptRuntime::Ref<System::Object> value);
    void SendMessage(ScriptRuntime::Ref<System::String> methodName);
    void SendMessage(ScriptRuntime::Ref<System::String> methodName, SendMessageOptions options);

    // The generic forms (typed copies of the members above); defined in ScriptAPI/Core/GameObject.h, which
    // their callers include.
    template <class T> ScriptRuntime::Ref<T> GetComponent();
    template <class T> ScriptRuntime::Ref<T> GetComponentInChildren(bool includeInactive = false);
    template <class T> ScriptRuntime::Ref<T> GetComponentInParent();
    template <class T> void GetComponents(const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& results);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::SendMessageOptions)
