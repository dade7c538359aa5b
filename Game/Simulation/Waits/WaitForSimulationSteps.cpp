/*
 * Fixes an absolute end mark once, so polling keeps no countdown.
 */
#include "Game/Simulation/Waits/WaitForSimulationSteps.h"

#include "Game/Simulation/SimulationStepper.h"
#include "Game/Simulation/Waits/SimulationWaitsDetail.h"

namespace Brenvik
{
void WaitForSimulationSteps::Ctor(int32_t steps)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    // At count 100, steps 3 gives 103: 102 still waits, 103 ends.
    until = steps + SimulationWaitsDetail::Stepper().get_stepCount();
}

bool WaitForSimulationSteps::get_shouldWait()
{
    return KeepsWaitingAt(SimulationWaitsDetail::Stepper().get_stepCount());
}
} // namespace Brenvik
