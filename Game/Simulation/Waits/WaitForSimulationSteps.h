#pragma once
// A wait measured in simulation steps: it ends when the SimulationStepper's step count reaches a mark set when the
// wait is made. Usable from simulation routines and frame coroutines alike. Main thread only.
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class WaitForSimulationSteps final : public QuarnEngine::PollingYieldInstruction
{
    SCRIPT_CLASS(WaitForSimulationSteps, QuarnEngine::PollingYieldInstruction)

public:
    // Waits until the step count reaches its current value plus steps.
    void Ctor(int32_t steps);
    bool get_shouldWait() override;
    // The same test at a given step count: the stepper asks it of its own count without a virtual call.
    SCRIPT_HIDDEN bool KeepsWaitingAt(int32_t stepCount) const { return until > stepCount; }

    int32_t until = 0; // step count
};
} // namespace Brenvik
