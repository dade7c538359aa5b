#pragma once
// QuarnEngine.MonoBehaviour: the base of every game component written in script code. The engine calls
// its callbacks (Awake, OnEnable, Start, Update, ...) by name through the native behaviour that hosts
// it; the methods here are the script API over that host. Main thread.
#include "ScriptAPI/Behaviour.h"
#include "ScriptAPI/Coroutine.h"

namespace QuarnEngine
{
class MonoBehaviour : public Behaviour
{
    SCRIPT_CLASS(MonoBehaviour, Behaviour)

public:
    // Starts the enumerator as a coroutine of this behaviour; null when it finished in its first step
    // or could not start (an inactive game object).
    ScriptRuntime::Ref<Coroutine> StartCoroutine(ScriptRuntime::Ref<System::Collections::IEnumerator> routine);
    // Calls the method of that name (with one argument, or none) and runs its enumerator as a coroutine.
    ScriptRuntime::Ref<Coroutine> StartCoroutine(ScriptRuntime::Ref<System::String> methodName,
                                                 ScriptRuntime::Ref<System::Object> value);
    void StopCoroutine(ScriptRuntime::Ref<Coroutine> routine);
    void StopCoroutine(ScriptRuntime::Ref<System::Collections::IEnumerator> routine);
    void StopCoroutine(ScriptRuntime::Ref<System::String> methodName);
    void StopAllCoroutines();
};
} // namespace QuarnEngine
