#pragma once
// SimulationClock: the simulation stepper as the physics components meet it. The stepper builds and
// steps their world from the simulation area, above this one; they read its step count and step length
// and follow the event it raises after a step's contacts through these hooks, which that area installs
// when the game module registers (Game/GameModule.cpp), so a component finds the stepper just as the
// stepper's own singleton finds it. Until they are installed no stepper exists. Main thread only.
#include "Game/Events/GameEvent.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

struct SimulationClockHooks
{
    // The stepper when one is known (never searched for, never made), else null.
    Ref<QuarnEngine::MonoBehaviour> (*existing)() = nullptr;
    // The stepper, searched for in the scene when none is known; null, with the singleton's error, when
    // there is none.
    Ref<QuarnEngine::MonoBehaviour> (*instance)() = nullptr;
    // These take a stepper the two above gave.
    int32_t (*stepCount)(QuarnEngine::MonoBehaviour& stepper) = nullptr;
    float (*stepLength)(QuarnEngine::MonoBehaviour& stepper) = nullptr;
    // The event raised after a step's contacts (the stepper's fifth after-step phase).
    Ref<GameEvent> (*afterContacts)(QuarnEngine::MonoBehaviour& stepper) = nullptr;
};

namespace SimulationClock
{
// Null uninstalls. The hooks are kept by address: pass ones that live as long as the module.
void SetHooks(const SimulationClockHooks* hooks);

// What the hooks answer; without hooks there is no stepper.
Ref<QuarnEngine::MonoBehaviour> Existing();
Ref<QuarnEngine::MonoBehaviour> Instance();
// These raise NullReferenceException for a null stepper, as a call through a null reference does.
int32_t StepCount(const Ref<QuarnEngine::MonoBehaviour>& stepper);
float StepLength(const Ref<QuarnEngine::MonoBehaviour>& stepper);
Ref<GameEvent> AfterContacts(const Ref<QuarnEngine::MonoBehaviour>& stepper);
} // namespace SimulationClock
} // namespace Brenvik
