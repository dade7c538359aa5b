#pragma once
// A part of a level object that enables a behaviour of its object exactly while the level is in one of the two editor
// states (edited, 8, or the building state of an editor level, 9). Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Behaviour.h"

namespace Brenvik
{
class EditorStateBehaviourSwitch final : public StateListenerBehaviour
{
    SCRIPT_CLASS(EditorStateBehaviourSwitch, StateListenerBehaviour)

public:
    // Waits for the broadcaster, takes the target (when the scene named none: the first other behaviour
    // of the object) and enables it by the current state.
    Ref<System::Object> OnInitialize() override;
    void OnStateEvent2(LevelState previous, LevelState state) override;
    static bool IsEditorState(LevelState state);

    Ref<QuarnEngine::Behaviour> target;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void Apply(LevelState state);
};
} // namespace Brenvik
