#pragma once
// QuarnEngine.SetupCoroutine: the script-side steps the engine's coroutine scheduler and its by-name
// calls run through. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class SetupCoroutine final : public System::Object
{
    SCRIPT_CLASS(SetupCoroutine, System::Object)

public:
    // One step of a coroutine: MoveNext's result is written to the bool at `returnValueAddress`.
    static void InvokeMoveNext(ScriptRuntime::Ref<System::Collections::IEnumerator> enumerator,
                               void* returnValueAddress);
    // Calls the instance method `name` of `behaviour` (or of its bases) that takes one parameter, with
    // `variable` converted to the parameter's type by the runtime; raises when there is none.
    static ScriptRuntime::Ref<System::Object> InvokeMember(ScriptRuntime::Ref<System::Object> behaviour,
                                                           ScriptRuntime::Ref<System::String> name,
                                                           ScriptRuntime::Ref<System::Object> variable);
};
} // namespace QuarnEngine
