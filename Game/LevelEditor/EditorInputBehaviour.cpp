/*
 * Keeps an editor input behaviour in step with what changes around it, and tells where the pointer
 * is. Initialize looks up the partner components and then calls Subscribe(true), which hooks
 * OnWatchedChange to five of them and OnEditorModeChanged to the level editor; OnDestroy undoes
 * this through the same method. The three state events end in CancelInteraction, so an interaction
 * does not carry over from one level state to the next. GetPointerPosition depends on the input
 * mode component and the cursor found by the same lookup.
 */
#include "Game/LevelEditor/EditorInputBehaviour.h"

#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/IControllerCursor.h"
#include "Game/Input/InputModeController.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/IValidationSource.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/WatchedChangeSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Input.h"

namespace Brenvik
{
Ref<System::Object> EditorInputBehaviour::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> EditorInputBehaviour::Initialize()
{
    // The validator, the watched source and the cursor are optional: a level outside the editor, or
    // played without a pad, has none.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    // A missing optional component is normal and must not show up as an error in the log.
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(WaitForStateBroadcaster());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorObjectRegistry>(this, registry));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelEditor>(this, levelEditor));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IValidationSource>(this, validator, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<WatchedChangeSource>(this, changeSource, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<InputModeController>(this, inputMode));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IControllerCursor>(this, cursor, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<UndoHistory>(this, undoHistory));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorInteractionState>(this, editorState));
    co_yield Ostrevan::RoutineSet::Complete(steps);
    // Has to come after the yield: Subscribe skips null fields, so an earlier call would miss
    // partners not yet found.
    Subscribe(true);
}

void EditorInputBehaviour::OnDestroy()
{
    Subscribe(false);
    StateListenerBehaviour::OnDestroy();
}

void EditorInputBehaviour::Subscribe(bool subscribe)
{
    // The handlers are made once and kept, so that removal passes the same ones that were added.
    // Both are set together, so testing one is enough.
    if (!m_OnChange)
    {
        m_OnChange = System::Action<>::Bind<&EditorInputBehaviour::OnWatchedChange>(this);
        m_OnModeChange =
            System::Action<EditorToolMode, EditorToolMode>::Bind<&EditorInputBehaviour::OnEditorModeChanged>(this);
    }
    if (subscribe)
    {
        // Null checks are needed for the optional partners, and for all of them when the object is
        // destroyed before the lookups are done.
        if (registry)
            registry->add_SnapshotStarting(m_OnChange);
        if (levelEditor)
            levelEditor->add_ModeChanged(m_OnModeChange);
        if (validator)
            validator->get_ValidationStarted() += m_OnChange;
        if (changeSource)
            changeSource->add_Changed(m_OnChange);
        if (undoHistory)
            undoHistory->add_Changed(m_OnChange);
        if (inputMode)
            inputMode->add_ModeChanged(m_OnChange);
        return;
    }
    // Mirrors the list above. A source added to one half must be added to the other, or its
    // handler stays hooked to a destroyed object.
    if (registry)
        registry->remove_SnapshotStarting(m_OnChange);
    if (levelEditor)
        levelEditor->remove_ModeChanged(m_OnModeChange);
    if (validator)
        validator->get_ValidationStarted() -= m_OnChange;
    if (changeSource)
        changeSource->remove_Changed(m_OnChange);
    if (undoHistory)
        undoHistory->remove_Changed(m_OnChange);
    if (inputMode)
        inputMode->remove_ModeChanged(m_OnChange);
}

void EditorInputBehaviour::OnStateEvent1(LevelState previous, LevelState state)
{
    // The base class handles the event first; the cancel then follows whatever the two states are.
    StateListenerBehaviour::OnStateEvent1(previous, state);
    CancelInteraction();
}

void EditorInputBehaviour::OnStateEvent2(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent2(previous, state);
    CancelInteraction();
}

void EditorInputBehaviour::OnStateEvent3(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent3(previous, state);
    CancelInteraction();
}

QuarnEngine::Vector2 EditorInputBehaviour::GetPointerPosition()
{
    // Without an input mode component the mode counts as Touch, so a position is still available.
    const InputDevice mode = inputMode ? inputMode->get_Mode() : InputDevice::Touch;
    if (mode == InputDevice::Touch || mode == InputDevice::MouseKeyboard)
    {
        // Touch and mouse share the engine's mouse position; its z is dropped.
        const QuarnEngine::Vector3 mouse = QuarnEngine::Input::get_mousePosition();
        return QuarnEngine::Vector2{mouse.x, mouse.y};
    }
    // The cursor is optional, so Gamepad mode without one falls through to the exception below, as
    // does any mode not handled here.
    if (mode == InputDevice::Gamepad && cursor)
        return cursor->get_ScreenPosition();
    ScriptRuntime::ThrowInvalidOperation("EditorInputBehaviour: no pointer position in this input mode.");
}
} // namespace Brenvik
