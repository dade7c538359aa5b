#pragma once
// StateListenerBehaviour: the base of components that follow the level state. While enabled it is
// subscribed to the StateBroadcaster's three events and turns each announcement into calls of its
// virtual handlers: the main states (running, building, finished, stopped) reach OnStateEvent1 and
// OnStateEvent3, and Event2 reaches the pause and overlay handlers for kPaused, kOverlayOne and
// kOverlayTwo and OnStateEvent2 for the other states but kNone.
// Overrides call the base first. Main thread only.
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class StateListenerBehaviour : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StateListenerBehaviour, Ostrevan::ExtendedBehaviour)

public:
    virtual void OnStateEvent1(LevelState previous, LevelState state) {}
    virtual void OnStateEvent2(LevelState previous, LevelState state) {}
    virtual void OnStateEvent3(LevelState previous, LevelState state) {}
    virtual void OnEnterOverlayOne() {}
    virtual void OnEnterOverlayTwo() {}
    virtual void OnEnterPaused() {}

    // The initialisation step: resolves the broadcaster, then completes.
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> WaitForStateBroadcaster();

    // Engine messages: subscribed exactly while enabled.
    void OnEnable();
    void OnDisable();

    void HandleEvent1(LevelState previous, LevelState state);
    void HandleEvent2(LevelState previous, LevelState state);
    void HandleEvent3(LevelState previous, LevelState state);

    Ref<StateBroadcaster> broadcaster;

private:
    Ref<StateChange> m_Event1;
    Ref<StateChange> m_Event2;
    Ref<StateChange> m_Event3;
};
} // namespace Brenvik
