#include "Game/Simulation/SimulationClockSource.h"

#include "Game/PhysicsComponents/SimulationClock.h"
#include "Game/Simulation/SimulationStepper.h"

namespace Brenvik
{
namespace SimulationClockSourceCpp
{
// Only the two lookups below hand out a stepper, so every behaviour the hooks get back is one.
SimulationStepper& Stepper(QuarnEngine::MonoBehaviour& stepper)
{
    return static_cast<SimulationStepper&>(stepper);
}

const SimulationClockHooks kHooks{
    [] { return Ref<QuarnEngine::MonoBehaviour>(SimulationStepper::DoesInstanceExist() ? SimulationStepper::get_Instance()
                                                                                        : nullptr); },
    [] { return Ref<QuarnEngine::MonoBehaviour>(SimulationStepper::get_Instance()); },
    [](QuarnEngine::MonoBehaviour& stepper) { return Stepper(stepper).get_stepCount(); },
    [](QuarnEngine::MonoBehaviour& stepper) { return Stepper(stepper).get_StepLength(); },
    [](QuarnEngine::MonoBehaviour& stepper) { return Stepper(stepper).afterStepPhase5; },
};
} // namespace SimulationClockSourceCpp

void InstallSimulationClock()
{
    SimulationClock::SetHooks(&SimulationClockSourceCpp::kHooks);
}
} // namespace Brenvik
