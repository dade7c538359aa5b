/*
 * An enumerator in two advances: the first yields the wait, the second runs the action, and any
 * later one just returns false.
 */
#include "Game/Simulation/DelayedCallRoutine.h"

#include "Game/Simulation/Waits/WaitForSimulationTime.h"

namespace Brenvik
{
void DelayedCallRoutine::Ctor(Ref<System::Action<>> action_, float delay_)
{
    System::Object::Ctor();
    action = action_;
    delay = delay_;
}

bool DelayedCallRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        state = -1;
        current = ScriptRuntime::New<WaitForSimulationTime>(delay);
        state = 1;
        return true;
    case 1:
        // Marked finished before the call, so an action that throws is not run again by another
        // advance.
        state = -1;
        action->Invoke();
        return false;
    default:
        return false;
    }
}

void DelayedCallRoutine::Reset()
{
    ScriptRuntime::ThrowNotSupported("Specified method is not supported.");
}
} // namespace Brenvik
