#pragma once
// StateBroadcaster: the scene singleton holding the level's state (an int: 1 simulation, 2 building,
// 3 secondary, 4 paused, 5 and 6 overlays, 7 finished, 8 stopped, 9 the other building state) and
// announcing each change: a forced change (or one naming the current state) raises Event1, stateSet,
// then Event2; an unforced change of state raises Event3 alone. A level of kind 1 builds in state 9.
// The end of a run (the finish detector) leads to 7, or to 8 when the selected level's layout says so.
// The session below reads the state through ILevelStateSource.
// Main thread only.
#include "Game/Events/GameEventOf.h"
#include "Game/LevelState/LevelStates.h"
#include "Game/Session/ILevelStateSource.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class LevelSelection;
class LevelSource;
class RunFinishDetector;

using ScriptRuntime::Ref;
using StateChange = System::Action<int32_t, int32_t>; // (previous, new)
using StateChangeEvent = GameEvent2<int32_t, int32_t>;
using StateSetEvent = GameEvent1<int32_t>;

class StateBroadcaster final : public Ostrevan::Singleton<StateBroadcaster>, public ILevelStateSource
{
    SCRIPT_CLASS(StateBroadcaster, Ostrevan::Singleton<StateBroadcaster>)

public:
    void Ctor();

    int32_t get_State() const override { return state; }
    // The one operation that changes the state. (The library's behaviour base already has a SetState of
    // the same arguments for its initialisation status, so this one has a name of its own.)
    void ChangeState(int32_t newState, bool force);
    void StartSimulation(bool force) { ChangeState(LevelStates::kSimulation, force); }
    // 9 for a loaded level of kind 1, else 2.
    void EnterBuilding(bool force);
    void EnterSecondary(bool force) { ChangeState(LevelStates::kSecondary, force); }
    // Remembers a running or building state to return to (else the level's building state), then pauses.
    void Pause();
    // Back to the run, or into the level's building state worked out afresh.
    void Resume(bool force);
    void EnterOverlayOne() { ChangeState(LevelStates::kOverlayOne, true); }
    void EnterOverlayTwo() { ChangeState(LevelStates::kOverlayTwo, true); }
    void Finish() { ChangeState(LevelStates::kFinished, true); }
    void Stop() { ChangeState(LevelStates::kStopped, true); }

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

    int32_t state = LevelStates::kNone;
    int32_t resumeState = LevelStates::kBuilding;
    Ref<StateChangeEvent> Event1;
    Ref<StateChangeEvent> Event2;
    Ref<StateChangeEvent> Event3;
    Ref<StateSetEvent> stateSet;
    Ref<RunFinishDetector> finishDetector;
    Ref<LevelSource> levelSource;
    Ref<LevelSelection> levelSelection;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    // 9 for a loaded level of kind 1, else 2; a missing level source raises NullReferenceException.
    int32_t LevelBuildingState();
    // The selected level's loaded layout asks for the stopped state (its flag); a missing selection,
    // level or layout raises NullReferenceException.
    bool SelectedLayoutStops();

    Ref<System::Action<>> m_HandleRunFinished;
};
} // namespace Brenvik
