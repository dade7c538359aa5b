#pragma once
// The simulation waits' access to the SimulationStepper without taking a reference to it: waits are polled once a
// step each. Main thread only.
#include "Game/Simulation/SimulationStepper.h"

namespace Brenvik
{
namespace SimulationWaitsDetail
{
// The stepper without taking a reference to it: waits are polled once a step each.
inline SimulationStepper& Stepper()
{
    if (SimulationStepper::instance)
        return *SimulationStepper::instance;
    return *SimulationStepper::get_Instance(); // kept alive by the singleton's own field
}
} // namespace SimulationWaitsDetail
} // namespace Brenvik
