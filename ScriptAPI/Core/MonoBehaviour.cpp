/*
 * Carries a behaviour's delayed calls, coroutines and host settings over to the engine. Methods
 * keep their binding in a function-local static and pass the behaviour as its first argument.
 * Starting a coroutine, or stopping one by enumerator or handle, first checks the argument, then
 * the receiver, and only then calls the engine. Stopping by name or stopping all goes straight to
 * the binding.
 */
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/QuarnException.h"

namespace QuarnEngine
{
namespace MonoBehaviourCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// The coroutine and enumerator forms refuse a receiver the engine does not host as a behaviour.
void RequireBehaviourHost(MonoBehaviour* self)
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__IsObjectMonoBehaviour> s_Call(
        "QuarnEngine.MonoBehaviour::IsObjectMonoBehaviour(QuarnEngine.Object)");
    // A false answer raises an argument error, so callers have no result to test and must simply
    // call this before their own binding.
    if (!s_Call.Get()(self))
        ScriptRuntime::ThrowArgument("Coroutines can only be started and stopped on a MonoBehaviour.");
}

// Shared end of Invoke and InvokeRepeating, which differ only in the rate they pass; the rate
// check is in InvokeRepeating, not here.
void InvokeDelayed(MonoBehaviour* self, const ScriptRuntime::Ref<System::String>& methodName, float time,
                   float repeatRate)
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__InvokeDelayed> s_Call(
        "QuarnEngine.MonoBehaviour::InvokeDelayed(QuarnEngine.MonoBehaviour,System.String,System.Single,System."
        "Single)");
    s_Call.Get()(self, methodName.Get(), time, repeatRate);
}

// The static_cast does no run-time type check, so pass only what the coroutine start bindings
// return. Null stays null through the cast, which lets a start that gives no coroutine reach the
// script as a null reference.
ScriptRuntime::Ref<Coroutine> FromNative(ScriptingObjectPtr coroutine)
{
    return ScriptRuntime::Ref<Coroutine>(static_cast<Coroutine*>(coroutine));
}
} // namespace MonoBehaviourCpp

using MonoBehaviourCpp::InternalCall;
namespace Types = ScriptBindingTypes;

void MonoBehaviour::Invoke(ScriptRuntime::Ref<System::String> methodName, float time)
{
    // The zero rate makes it a single call: a time of 2 sends (2, 0), one call after two seconds.
    MonoBehaviourCpp::InvokeDelayed(this, methodName, time, 0.0f);
}

// The limit itself is refused and so are negatives: 0.00001 and -1 raise, 0.00002 passes, and 0
// passes by the second half of the test. The time is handed on unchecked.
void MonoBehaviour::InvokeRepeating(ScriptRuntime::Ref<System::String> methodName, float time, float repeatRate)
{
    // A tiny rate would call the method thousands of times a frame; 0 means once.
    if (repeatRate <= 1.0e-5f && repeatRate != 0.0f)
        ScriptRuntime::Raise(
            ScriptRuntime::New<QuarnException>(SCRIPT_STR("Invoke repeat rate has to be larger than 0.00001F")));
    MonoBehaviourCpp::InvokeDelayed(this, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    // This signature lists the behaviour as a parameter, while others, such as
    // StopAllCoroutines(), leave it out; the native call takes it first in both forms.
    static InternalCall<Types::QuarnEngine_MonoBehaviour__Internal_CancelInvokeAll> s_Call(
        "QuarnEngine.MonoBehaviour::Internal_CancelInvokeAll(QuarnEngine.MonoBehaviour)");
    s_Call.Get()(this);
}

void MonoBehaviour::CancelInvoke(ScriptRuntime::Ref<System::String> methodName)
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__CancelInvoke> s_Call(
        "QuarnEngine.MonoBehaviour::CancelInvoke(QuarnEngine.MonoBehaviour,System.String)");
    s_Call.Get()(this, methodName.Get());
}

// Has a binding of its own instead of sending a null name to the one used by the overload below.
bool MonoBehaviour::IsInvoking()
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__Internal_IsInvokingAll> s_Call(
        "QuarnEngine.MonoBehaviour::Internal_IsInvokingAll(QuarnEngine.MonoBehaviour)");
    return s_Call.Get()(this);
}

bool MonoBehaviour::IsInvoking(ScriptRuntime::Ref<System::String> methodName)
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__IsInvoking> s_Call(
        "QuarnEngine.MonoBehaviour::IsInvoking(QuarnEngine.MonoBehaviour,System.String)");
    return s_Call.Get()(this, methodName.Get());
}

ScriptRuntime::Ref<Coroutine> MonoBehaviour::StartCoroutine(ScriptRuntime::Ref<System::String> methodName)
{
    // The null reference stands for no argument; the name and host checks happen in the overload
    // called.
    return StartCoroutine(methodName, ScriptRuntime::Ref<System::Object>());
}

ScriptRuntime::Ref<Coroutine> MonoBehaviour::StartCoroutine(ScriptRuntime::Ref<System::String> methodName,
                                                            ScriptRuntime::Ref<System::Object> value)
{
    SCRIPT_FRAME();
    // Null and "" are refused alike. As this comes before the host check, a bad name on an
    // unhosted receiver raises the null-reference error, not the argument one.
    if (System::String::IsNullOrEmpty(methodName.Get()))
        ScriptRuntime::ThrowNullReference("methodName is null or empty");
    MonoBehaviourCpp::RequireBehaviourHost(this);
    static InternalCall<Types::QuarnEngine_MonoBehaviour__StartCoroutineManaged> s_Call(
        "QuarnEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)");
    return MonoBehaviourCpp::FromNative(s_Call.Get()(this, methodName.Get(), value.Get()));
}

ScriptRuntime::Ref<Coroutine>
MonoBehaviour::StartCoroutine(ScriptRuntime::Ref<System::Collections::IEnumerator> routine)
{
    SCRIPT_FRAME();
    if (routine.IsNull())
        ScriptRuntime::ThrowNullReference("routine is null");
    MonoBehaviourCpp::RequireBehaviourHost(this);
    static InternalCall<Types::QuarnEngine_MonoBehaviour__StartCoroutineManaged2> s_Call(
        "QuarnEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)");
    // The enumerator is an interface reference, so its object comes from GetObject where the class
    // references in these methods use Get.
    return MonoBehaviourCpp::FromNative(s_Call.Get()(this, routine.GetObject()));
}

// Adds nothing to StartCoroutine, so both names keep the same checks and results. The header's
// Obsolete attribute passes false for its error flag, so scripts calling this get a warning and
// still compile.
ScriptRuntime::Ref<Coroutine>
MonoBehaviour::StartCoroutine_Auto(ScriptRuntime::Ref<System::Collections::IEnumerator> routine)
{
    return StartCoroutine(routine);
}

// Checks in the same order as the start: a null enumerator raises before the host is asked about.
void MonoBehaviour::StopCoroutine(ScriptRuntime::Ref<System::Collections::IEnumerator> routine)
{
    if (routine.IsNull())
        ScriptRuntime::ThrowNullReference("routine is null");
    MonoBehaviourCpp::RequireBehaviourHost(this);
    static InternalCall<Types::QuarnEngine_MonoBehaviour__StopCoroutineFromEnumeratorManaged> s_Call(
        "QuarnEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)");
    s_Call.Get()(this, routine.GetObject());
}

void MonoBehaviour::StopCoroutine(ScriptRuntime::Ref<Coroutine> routine)
{
    if (routine.IsNull())
        ScriptRuntime::ThrowNullReference("routine is null");
    MonoBehaviourCpp::RequireBehaviourHost(this);
    static InternalCall<Types::QuarnEngine_MonoBehaviour__StopCoroutineManaged> s_Call(
        "QuarnEngine.MonoBehaviour::StopCoroutineManaged(QuarnEngine.Coroutine)");
    s_Call.Get()(this, routine.Get());
}

// Unlike the other two overloads, this one tests neither the name nor the host itself and leaves
// both to the engine.
void MonoBehaviour::StopCoroutine(ScriptRuntime::Ref<System::String> methodName)
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__StopCoroutine> s_Call(
        "QuarnEngine.MonoBehaviour::StopCoroutine(System.String)");
    s_Call.Get()(this, methodName.Get());
}

void MonoBehaviour::StopAllCoroutines()
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__StopAllCoroutines> s_Call(
        "QuarnEngine.MonoBehaviour::StopAllCoroutines()");
    s_Call.Get()(this);
}

bool MonoBehaviour::get_useGUILayout()
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__get_useGUILayout> s_Call(
        "QuarnEngine.MonoBehaviour::get_useGUILayout()");
    return s_Call.Get()(this);
}

void MonoBehaviour::set_useGUILayout(bool value)
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__set_useGUILayout> s_Call(
        "QuarnEngine.MonoBehaviour::set_useGUILayout(System.Boolean)");
    s_Call.Get()(this, value);
}

// Asks the engine on each call; the name is not kept here.
ScriptRuntime::Ref<System::String> MonoBehaviour::GetScriptClassName()
{
    static InternalCall<Types::QuarnEngine_MonoBehaviour__GetScriptClassName> s_Call(
        "QuarnEngine.MonoBehaviour::GetScriptClassName()");
    return ScriptRuntime::Ref<System::String>(s_Call.Get()(this));
}

// Being static, it needs no behaviour instance and makes no host check.
void MonoBehaviour::print(ScriptRuntime::Ref<System::Object> message)
{
    Debug::Log(message);
}
} // namespace QuarnEngine
