#pragma once
// EditorInputBehaviour: the base of the level editor's input tools (placement, move, resize, the drag
// tools, the connection tool). It resolves what every tool needs, and runs the tool's CancelInteraction,
// which aborts the operation in progress, whenever a watched source reports a change: the registry's
// snapshot, the level editor's mode, a validation run, the watched change source, the undo history, the
// input mode and the level state's three events. The pointer is the engine's mouse position in input
// modes 0 and 1 and the cursor's position in mode 2. Main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
class EditorInteractionState;
class EditorObjectRegistry;
class IControllerCursor;
class InputModeController;
class IValidationSource;
class LevelEditor;
class UndoHistory;
class WatchedChangeSource;

class EditorInputBehaviour : public StateListenerBehaviour
{
    SCRIPT_CLASS(EditorInputBehaviour, StateListenerBehaviour)

public:
    // The broadcaster's wait with the eight resolutions, then the subscriptions. A derived tool's own
    // routine starts by waiting for this one.
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();
    // Drops the subscriptions of every set reference, then the base.
    void OnDestroy();
    virtual void CancelInteraction() = 0;

    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnStateEvent2(LevelState previous, LevelState state) override;
    void OnStateEvent3(LevelState previous, LevelState state) override;

    // The pointer's screen position; an input mode other than 0, 1 and 2 raises InvalidOperationException.
    QuarnEngine::Vector2 GetPointerPosition();

    Ref<EditorObjectRegistry> registry;
    Ref<EditorInteractionState> editorState;
    Ref<LevelEditor> levelEditor;
    Ref<IValidationSource> validator;
    Ref<WatchedChangeSource> changeSource;
    Ref<InputModeController> inputMode;
    Ref<IControllerCursor> cursor;
    Ref<UndoHistory> undoHistory;

private:
    SCRIPT_HIDDEN void Subscribe(bool subscribe);
    SCRIPT_HIDDEN void OnWatchedChange() { CancelInteraction(); }
    SCRIPT_HIDDEN void OnEditorModeChanged(EditorToolMode, EditorToolMode) { CancelInteraction(); }

    Ref<System::Action<>> m_OnChange;
    Ref<System::Action<EditorToolMode, EditorToolMode>> m_OnModeChange;
};
} // namespace Brenvik
