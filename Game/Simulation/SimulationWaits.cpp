#include "Game/Simulation/SimulationWaits.h"

#include "Game/Simulation/SimulationStepper.h"

namespace Brenvik
{
void WaitForSimulationTime::Ctor(float seconds)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    until = SimulationStepper::get_Instance()->get_SimulatedTime() + seconds;
}

bool WaitForSimulationTime::get_shouldWait()
{
    return SimulationStepper::get_Instance()->get_SimulatedTime() < until;
}

void WaitForSimulationSteps::Ctor(int32_t steps)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    until = steps + SimulationStepper::get_Instance()->get_stepCount();
}

bool WaitForSimulationSteps::get_shouldWait()
{
    return until > SimulationStepper::get_Instance()->get_stepCount();
}
} // namespace Brenvik
