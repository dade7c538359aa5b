#pragma once
// A wait measured in simulation time: it ends when the SimulationStepper's simulated time reaches a mark set when
// the wait is made. Usable from simulation routines and frame coroutines alike. Main thread only.
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class WaitForSimulationTime final : public QuarnEngine::PollingYieldInstruction
{
    SCRIPT_CLASS(WaitForSimulationTime, QuarnEngine::PollingYieldInstruction)

public:
    // Waits until the simulated time reaches its current value plus seconds (at once for 0 or less).
    void Ctor(float seconds);
    bool get_shouldWait() override;

    float until = 0.0f; // simulated seconds
};
} // namespace Brenvik
