#pragma once
// SwitchStateFollower: copies the on/off value of its source (optionally combined with the source's
// inversion flag) and decides by the level state when a change of the source takes effect: at once while
// the level is built or edited (2, 8, 9), at the next simulation step while it runs (1, 3; several
// changes before that step make one refresh reading the value then), not at all in kFinished. Pauses keep
// the previous state's way. Without a source it is on. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Switches/ISwitchState.h"
#include "StandIns/ScriptRuntime/RememberedCast.h"

#include <cstdint>

namespace Brenvik
{
class DeferredRefreshStep;
class SimulationRoutine;

class SwitchStateFollower final : public StateListenerBehaviour, public ISwitchState
{
    SCRIPT_CLASS(SwitchStateFollower, StateListenerBehaviour)

public:
    void AddChangedHandler(Ref<System::Action<>> handler) override;
    void RemoveChangedHandler(Ref<System::Action<>> handler) override;
    bool get_IsOn() override { return isOn; }
    // The source's flag, so inversion passes along chains of followers.
    bool IsInverted() override;
    void SetOn(bool value);
    void Refresh();
    void StartDeferredRefresh();

    // Waits for the broadcaster, refreshes and takes the way of the current state.
    Ref<System::Object> OnInitialize() override;
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnStateEvent2(LevelState previous, LevelState state) override;
    void ApplyState(LevelState state);
    // A refresh still pending when the follower comes back on is deferred again.
    void OnEnable();

    Ref<System::Action<>> changed;
    // From scene data, else resolved at initialisation: another switch state on its object, else the
    // nearest above it; may be absent.
    Ref<ISwitchState> source;
    bool isOn = false;
    bool useSourceInversion = false;
    // The routine of the deferred refresh while one is pending (not stopped); deferred to the stepper's
    // step, it runs after the step's listed routines.
    Ref<SimulationRoutine> pendingRefresh;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN Ref<System::Object> ResolveSource();
    SCRIPT_HIDDEN void Unsubscribe();

    Ref<System::Action<>> m_Refresh;
    Ref<System::Action<>> m_StartDeferredRefresh;
    SCRIPT_HIDDEN ScriptRuntime::RememberedCast<ISwitchState> m_SourceView; // read at every refresh
    Ref<DeferredRefreshStep> m_RefreshStep;
    Ref<System::Collections::IEnumerator> m_RefreshBody; // the same step, as the routines' body
};
} // namespace Brenvik
