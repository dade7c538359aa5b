#include "Game/GameModule.h"

#include "Game/Simulation/SimulationClockSource.h"

namespace Brenvik
{
void RegisterGameScripts()
{
    RegisterGameScriptClasses();
    // The physics components find the simulation stepper, which steps their world from above them.
    InstallSimulationClock();
}
} // namespace Brenvik
