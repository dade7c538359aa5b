/*
 * Forwards questions about the stepper through one static pointer to a table of functions, so
 * callers need not know the stepper's class. A caller gets a stepper from Existing or Instance and
 * passes it to the other calls, which rely on the table being set.
 */
#include "Game/PhysicsComponents/SimulationClock.h"

namespace Brenvik::SimulationClock
{
namespace SimulationClockCpp
{
const SimulationClockHooks* s_Hooks = nullptr;

QuarnEngine::MonoBehaviour& Require(const Ref<QuarnEngine::MonoBehaviour>& stepper)
{
    // The check comes before the dereference, so a null stepper raises a managed exception instead
    // of forming an invalid C++ reference.
    if (stepper.IsNull())
        ScriptRuntime::ThrowNullReference();
    return *stepper.Get();
}
} // namespace SimulationClockCpp

using SimulationClockCpp::Require;
using SimulationClockCpp::s_Hooks;

void SetHooks(const SimulationClockHooks* hooks)
{
    s_Hooks = hooks;
}

Ref<QuarnEngine::MonoBehaviour> Existing()
{
    return s_Hooks != nullptr ? s_Hooks->existing() : Ref<QuarnEngine::MonoBehaviour>();
}

Ref<QuarnEngine::MonoBehaviour> Instance()
{
    return s_Hooks != nullptr ? s_Hooks->instance() : Ref<QuarnEngine::MonoBehaviour>();
}

// A stepper exists only through the hooks, so a stepper passed here means they are installed.
int32_t StepCount(const Ref<QuarnEngine::MonoBehaviour>& stepper)
{
    return s_Hooks->stepCount(Require(stepper));
}

float StepLength(const Ref<QuarnEngine::MonoBehaviour>& stepper)
{
    return s_Hooks->stepLength(Require(stepper));
}

Ref<GameEvent> AfterContacts(const Ref<QuarnEngine::MonoBehaviour>& stepper)
{
    return s_Hooks->afterContacts(Require(stepper));
}
} // namespace Brenvik::SimulationClock
