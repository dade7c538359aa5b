#include "Game/Simulation/SimulationWaits.h"

#include "Game/Simulation/SimulationStepper.h"

namespace Brenvik
{
namespace
{
// The stepper without taking a reference to it: waits are polled once a step each.
SimulationStepper& Stepper()
{
    if (SimulationStepper::instance)
        return *SimulationStepper::instance;
    return *SimulationStepper::get_Instance(); // kept alive by the singleton's own field
}
} // namespace

void WaitForSimulationTime::Ctor(float seconds)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    until = Stepper().get_SimulatedTime() + seconds;
}

bool WaitForSimulationTime::get_shouldWait()
{
    return Stepper().get_SimulatedTime() < until;
}

void WaitForSimulationSteps::Ctor(int32_t steps)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    until = steps + Stepper().get_stepCount();
}

bool WaitForSimulationSteps::get_shouldWait()
{
    return KeepsWaitingAt(Stepper().get_stepCount());
}
} // namespace Brenvik
