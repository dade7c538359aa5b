#pragma once
// SimulationPauseRule: the simulation runs only while the level state is one of runningStates (scene
// data); it writes the pause flag when the state moves into or out of that list, and only then.
// Main thread only.
#include "Game/LevelState/LevelState.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class SimulationPauseFlag;
class StateBroadcaster;

class SimulationPauseRule final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SimulationPauseRule, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<LevelState>> runningStates;
    Ref<StateBroadcaster> broadcaster;
    Ref<SimulationPauseFlag> pauseFlag;
};
} // namespace Brenvik
