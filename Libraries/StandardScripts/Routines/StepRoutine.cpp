/*
 * Drives an enumerator one unit of work per call, choosing between updating a wait and moving on
 * by the value that is current when the call begins.
 */
#include "Libraries/StandardScripts/Routines/StepRoutine.h"

#include "Libraries/StandardScripts/Routines/StepWaits.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void StepRoutine::Ctor(Ref<System::Collections::IEnumerator> routine)
{
    Object::Ctor();
    enumerator = routine;
}

void StepRoutine::Restart(Ref<System::Collections::IEnumerator> routine)
{
    enumerator = routine;
    isFinished = false;
}

bool StepRoutine::Step(float delta)
{
    if (isFinished || enumerator.IsNull())
        return false;
    // The first Step reads Current before any MoveNext, so the enumerator must allow that.
    Ref<System::Object> current = enumerator->GetCurrent();
    if (Ref<IStepWait> wait = ScriptRuntime::As<IStepWait>(current.Get()); !wait.IsNull() && !wait->get_IsDone())
    {
        wait->Update(delta);
        return true;
    }
    if (!enumerator->MoveNext())
        isFinished = true;
    return true;
}
} // namespace Ostrevan
