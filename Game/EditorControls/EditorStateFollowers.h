#pragma once
// Parts of a level object that follow the editor: EditorStateBehaviourSwitch enables a behaviour of its
// object exactly while the level is in one of the two editor states (edited, 8, or the building state of
// an editor level, 9); ColliderRebuildOnChange rebuilds its object's collider whenever the object's path
// reports a change, once the collider is attached to a body. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Behaviour.h"

namespace Brenvik
{
class FarseerCollider;
class PolylinePath;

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

class ColliderRebuildOnChange final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ColliderRebuildOnChange, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // The collider builds its shape on its body again; nothing while it has none.
    void Rebuild();

    Ref<FarseerCollider> collider;
    Ref<PolylinePath> shape;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();

    Ref<System::Action<>> m_OnChanged;
};
} // namespace Brenvik
