#pragma once
// The simulation stepper as the physics components' clock (Game/PhysicsComponents/SimulationClock.h):
// installs the hooks through which they find the stepper and read it. Called once when the game module
// registers. Main thread.

namespace Brenvik
{
void InstallSimulationClock();
} // namespace Brenvik
