#pragma once
// QuarnEngine.MonoBehaviour: the base of every game component written in script code. The engine calls
// its callbacks (Awake, OnEnable, Start, Update, ...) by name through the native behaviour that hosts
// it; the methods here are the script API over that host: its own methods called later by name, and
// coroutines. Every call reaches the host through a native binding, which raises
// NullReferenceException when the host is gone. Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Coroutine.h"

namespace QuarnEngine
{
class MonoBehaviour : public Behaviour
{
    SCRIPT_CLASS(MonoBehaviour, Behaviour)

public:
    // --- delayed calls of this behaviour's parameterless methods, by name ---
    // Once, `time` seconds from now on the frame clock.
    void Invoke(ScriptRuntime::Ref<System::String> methodName, float time);
    // After `time`, then every `repeatRate` seconds until cancelled; a rate of 0 calls once. A rate in
    // (0, 0.00001] or below 0 raises QuarnException.
    void InvokeRepeating(ScriptRuntime::Ref<System::String> methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(ScriptRuntime::Ref<System::String> methodName);
    bool IsInvoking();
    bool IsInvoking(ScriptRuntime::Ref<System::String> methodName);

    // --- coroutines ---
    // Calls the method of that name (with the value as its argument, or none) and runs the enumerator
    // it returns as a coroutine. Null (logged) when there is no such method or the game object is
    // inactive, and when the coroutine ended in its first step.
    ScriptRuntime::Ref<Coroutine> StartCoroutine(ScriptRuntime::Ref<System::String> methodName);
    ScriptRuntime::Ref<Coroutine> StartCoroutine(ScriptRuntime::Ref<System::String> methodName,
                                                 ScriptRuntime::Ref<System::Object> value);
    // Runs the enumerator as a coroutine of this behaviour (null as above).
    ScriptRuntime::Ref<Coroutine> StartCoroutine(ScriptRuntime::Ref<System::Collections::IEnumerator> routine);
    SCRIPT_ATTR(Obsolete("StartCoroutine_Auto has been deprecated. Use StartCoroutine instead (QuarnUpgradable) -> StartCoroutine([mscorlib] System.Collections.IEnumerator)", false))
    ScriptRuntime::Ref<Coroutine> StartCoroutine_Auto(ScriptRuntime::Ref<System::Collections::IEnumerator> routine);
    void StopCoroutine(ScriptRuntime::Ref<System::Collections::IEnumerator> routine);
    void StopCoroutine(ScriptRuntime::Ref<Coroutine> routine);
    // Stops the first running coroutine started by that method name (and its pending resumptions).
    void StopCoroutine(ScriptRuntime::Ref<System::String> methodName);
    void StopAllCoroutines();

    // --- the rest of the host ---
    bool get_useGUILayout();
    void set_useGUILayout(bool value);
    ScriptRuntime::Ref<System::String> GetScriptClassName();

    // Debug.Log of the message, for behaviours that log without naming Debug.
    static void print(ScriptRuntime::Ref<System::Object> message);
};
} // namespace QuarnEngine
