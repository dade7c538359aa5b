/*
 * Stores an absolute end time once; polling only compares against it.
 */
#include "Game/Simulation/Waits/WaitForSimulationTime.h"

#include "Game/Simulation/SimulationStepper.h"
#include "Game/Simulation/Waits/SimulationWaitsDetail.h"

namespace Brenvik
{
void WaitForSimulationTime::Ctor(float seconds)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    // At 2.0, seconds 0.5 gives 2.5; a poll at exactly 2.5 ends it.
    until = SimulationWaitsDetail::Stepper().get_SimulatedTime() + seconds;
}

bool WaitForSimulationTime::get_shouldWait()
{
    return SimulationWaitsDetail::Stepper().get_SimulatedTime() < until;
}
} // namespace Brenvik
