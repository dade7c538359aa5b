/*
 * Initialisation and each state event both end in Apply, so the target's enabled flag follows from
 * the level state alone.
 */
#include "Game/EditorControls/EditorStateBehaviourSwitch.h"

namespace Brenvik
{
Ref<System::Object> EditorStateBehaviourSwitch::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> EditorStateBehaviourSwitch::InitializeSteps()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    // A target that is already set is kept. GetComponents also returns this switch, which is
    // skipped so that it never turns itself off.
    if (!target)
    {
        Ref<System::Array<QuarnEngine::Behaviour>> behaviours = get_gameObject()->GetComponents<QuarnEngine::Behaviour>();
        for (int32_t i = 0; i < behaviours->Length() && !target; ++i)
            if ((*behaviours)[i].Get() != this)
                target = (*behaviours)[i];
    }
    // Without this first call the target would keep its own enabled setting until the next state
    // event.
    if (broadcaster)
        Apply(broadcaster->get_State());
}

void EditorStateBehaviourSwitch::OnStateEvent2(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent2(previous, state);
    Apply(state);
}

bool EditorStateBehaviourSwitch::IsEditorState(LevelState state)
{
    return state == LevelState::kStopped || state == LevelState::kAltBuilding;
}

void EditorStateBehaviourSwitch::Apply(LevelState state)
{
    if (target)
        target->set_enabled(IsEditorState(state));
}
} // namespace Brenvik
