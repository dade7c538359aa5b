#pragma once
// StateBroadcaster: the scene singleton holding the level's state (an int: 1 simulation, 2 building,
// 3 secondary, 4 paused, 5 and 6 overlays, 7 finished, 8 stopped, 9 the other building state) and
// announcing each change: a forced change (or one naming the current state) raises Event1, stateSet,
// then Event2; an unforced change of state raises Event3 alone. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
using StateChange = System::Action<int32_t, int32_t>; // (previous, new)

class StateBroadcaster final : public Ostrevan::Singleton<StateBroadcaster>
{
    SCRIPT_CLASS(StateBroadcaster, Ostrevan::Singleton<StateBroadcaster>)

public:
    void Ctor();

    int32_t get_State() const { return state; }
    // The one operation that changes the state. (The library's behaviour base already has a SetState of
    // the same arguments for its initialisation status, so this one has a name of its own.)
    void ChangeState(int32_t newState, bool force);
    void StartSimulation(bool force) { ChangeState(1, force); }
    void EnterBuilding(bool force) { ChangeState(2, force); }
    void EnterSecondary(bool force) { ChangeState(3, force); }
    // Remembers a running or building state to return to, then enters the pause.
    void Pause();
    void Resume(bool force);
    void EnterOverlayOne() { ChangeState(5, true); }
    void EnterOverlayTwo() { ChangeState(6, true); }
    void Finish() { ChangeState(7, true); }
    void Stop() { ChangeState(8, true); }

    void add_Event1(Ref<StateChange> callback);
    void remove_Event1(Ref<StateChange> callback);
    void add_Event2(Ref<StateChange> callback);
    void remove_Event2(Ref<StateChange> callback);
    void add_Event3(Ref<StateChange> callback);
    void remove_Event3(Ref<StateChange> callback);

    int32_t state = 0;
    int32_t resumeState = 2;
    Ref<StateChange> Event1;
    Ref<StateChange> Event2;
    Ref<StateChange> Event3;
    Ref<System::Action<int32_t>> stateSet;
};
} // namespace Brenvik
