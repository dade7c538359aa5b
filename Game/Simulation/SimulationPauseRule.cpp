/*
 * Derives the pause flag from the level state on each refresh, paused being the opposite of
 * running; nothing is written until the broadcaster and the flag are there.
 */
#include "Game/Simulation/SimulationPauseRule.h"

#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Settings/SimulationPauseFlag.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void SimulationPauseRule::Ctor()
{
    // Starts empty, which counts as running in no state.
    runningStates = ScriptRuntime::New<System::Collections::Generic::List<LevelState>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> SimulationPauseRule::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<StateBroadcaster>(this, broadcaster),
                                     ResolveComponent<SimulationPauseFlag>(this, pauseFlag));
}

void SimulationPauseRule::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, broadcaster) || !pauseFlag)
        return;
    const bool running = runningStates && runningStates->Contains(broadcaster->get_State());
    // The two values are opposites when they agree, so equality means a write is due: paused and
    // running both true writes false, while paused false with running true returns.
    if (pauseFlag->get_IsPaused() != running)
        return;
    pauseFlag->set_IsPaused(!running);
}
} // namespace Brenvik
