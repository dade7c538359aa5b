#pragma once
// A routine stepped by hand with an explicit time delta, for code that runs logic on its own clock. Each
// Step does one unit of work: while the routine's current value is a step wait that is not done, it only
// updates the wait; otherwise it advances the routine. A finished routine, or one without an enumerator,
// steps no more. Exceptions of the routine reach the caller of Step. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class StepRoutine : public System::Object
{
    SCRIPT_CLASS(StepRoutine, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::Collections::IEnumerator> routine);
    // Starts over with another routine.
    void Restart(ScriptRuntime::Ref<System::Collections::IEnumerator> routine);
    // False when there was nothing to step; true otherwise, also on the step that finished the routine.
    bool Step(float delta);
    bool get_IsFinished() { return isFinished; }
    void set_IsFinished(bool value) { isFinished = value; }

    ScriptRuntime::Ref<System::Collections::IEnumerator> enumerator;
    bool isFinished = false;
};
} // namespace Ostrevan
