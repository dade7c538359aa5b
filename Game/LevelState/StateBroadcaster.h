#pragma once
// StateBroadcaster: the scene singleton holding the level's state (LevelState) and announcing each
// change: a forced change (or one naming the current state) raises Event1, stateSet, then Event2; an
// unforced change of state raises Event3 alone. A level of kind 1 builds in kAltBuilding. The end of a
// run (the finish detector) leads to kFinished, or to kStopped when the selected level's layout says so.
// The selection reads the state through ILevelStateSource.
// Main thread only.
#include "Game/Events/GameEventOf.h"
#include "Game/LevelState/ILevelStateSource.h"
#include "Game/LevelState/LevelState.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class LevelSelection;
class LevelSource;
class RunFinishDetector;

using ScriptRuntime::Ref;
using StateChange = System::Action<LevelState, LevelState>; // (previous, new)
using StateChangeEvent = GameEvent2<LevelState, LevelState>;
using StateSetEvent = GameEvent1<LevelState>;

class StateBroadcaster final : public Ostrevan::Singleton<StateBroadcaster>, public ILevelStateSource
{
    SCRIPT_CLASS(StateBroadcaster, Ostrevan::Singleton<StateBroadcaster>)

public:
    void Ctor();

    LevelState get_State() const override { return state; }
    // The one operation that changes the state. (The library's behaviour base already has a SetState of
    // the same arguments for its initialisation status, so this one has a name of its own.)
    void ChangeState(LevelState newState, bool force);
    void StartSimulation(bool force) { ChangeState(LevelState::kSimulation, force); }
    // kAltBuilding for a loaded level of kind 1, else kBuilding.
    void EnterBuilding(bool force);
    void EnterSecondary(bool force) { ChangeState(LevelState::kSecondary, force); }
    // Remembers a running or building state to return to (else the level's building state), then pauses.
    void Pause();
    // Back to the run, or into the level's building state worked out afresh.
    void Resume(bool force);
    void EnterOverlayOne() { ChangeState(LevelState::kOverlayOne, true); }
    void EnterOverlayTwo() { ChangeState(LevelState::kOverlayTwo, true); }
    void Finish() { ChangeState(LevelState::kFinished, true); }
    void Stop() { ChangeState(LevelState::kStopped, true); }

    SCRIPT_EVENT_ON(Event1, Event1, StateChange)
    SCRIPT_EVENT_ON(Event2, Event2, StateChange)
    SCRIPT_EVENT_ON(Event3, Event3, StateChange)

    // Engine messages. Going to the background pauses a run; coming back resumes nothing.
    void OnApplicationPause(bool paused);
    void OnDestroy();
    // Resolves the finish detector, the level source and the level selection, then takes the level's
    // building state as the resume state and follows the finish detector.
    Ref<System::Object> OnInitialize() override;
    void HandleRunFinished();

    LevelState state = LevelState::kNone;
    LevelState resumeState = LevelState::kBuilding;
    Ref<StateChangeEvent> Event1;
    Ref<StateChangeEvent> Event2;
    Ref<StateChangeEvent> Event3;
    Ref<StateSetEvent> stateSet;
    Ref<RunFinishDetector> finishDetector;
    Ref<LevelSource> levelSource;
    Ref<LevelSelection> levelSelection;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    // kAltBuilding for a loaded level of kind 1, else kBuilding; a missing level source raises NullReferenceException.
    LevelState LevelBuildingState();
    // The selected level's loaded layout asks for the stopped state (its flag); a missing selection,
    // level or layout raises NullReferenceException.
    bool SelectedLayoutStops();

    Ref<System::Action<>> m_HandleRunFinished;
};
} // namespace Brenvik
