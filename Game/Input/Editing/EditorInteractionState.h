#pragma once
// The one place that says what the editor's pointer is doing (mode 0 nothing, 2 placing, 3 connecting, 4 moving or
// dragging, 5 an object's context menu; a change of mode counts as an interruption), with its idle flag, cleared while
// a placement, move or drag runs. Main thread.
#include "Game/EditorModes/IEditorModeState.h"
#include "Game/EditorModes/IEditorToolModeSource.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class ILevelProvider;
class StateBroadcaster;

class EditorInteractionState : public Ostrevan::Singleton<EditorInteractionState>, public IEditorModeState
{
    SCRIPT_CLASS(EditorInteractionState, Ostrevan::Singleton<EditorInteractionState>)

public:
    // How the state finds the level editor (above the input area) for its field levelEditor, tracked;
    // the lookup's step. The game module installs it; without it there is no level editor.
    using LevelEditorLookup = Ref<System::Object> (*)(EditorInteractionState& requester);
    SCRIPT_HIDDEN static void SetLevelEditorLookup(LevelEditorLookup lookup);

    // The base routine with the level editor, the broadcaster and the level provider, one step.
    Ref<System::Object> OnInitialize() override;
    // After the base: a change of the level editor or the broadcaster closes an open context menu; a
    // change of the broadcaster or the level provider is passed on to this state's own listeners.
    void OnRefresh() override;

    bool get_Idle() const { return idle; }
    // The camera's reading: no placement, move or drag runs.
    bool get_IsIdle() const { return idle; }
    // A different value is stored and notified.
    void SetIdle(bool value);
    EditorMode get_Mode() const override { return mode; }
    // A different mode is stored with the frame of the change, recorded as an interruption and notified.
    void SetMode(EditorMode value) override;
    // Idle, and the last mode change at least two frames back: a tool that finished in this frame or the
    // one before still blocks a new action.
    bool IsIdleSettled() const;
    // The level is in the building state of a level made with the editor.
    bool IsBuildState() const;
    void OpenContextMenu(QuarnEngine::Vector2 point);
    void CloseContextMenu();

    // Building input is allowed unless blocked, and from the second frame after the last interruption
    // (a frame that started or ended an edit elsewhere must not also act on the building).
    bool get_IsInputAllowed() const;
    void RecordInterruption();

    bool idle = true;
    EditorMode mode = EditorMode::Idle;
    QuarnEngine::Vector3 contextMenuPosition{};
    Ref<Ostrevan::ExtendedBehaviour> levelEditor;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<ILevelProvider> levelProvider;
    int32_t modeChangedFrame = -1;
    bool blocked = false;
    SCRIPT_HIDDEN static constexpr int32_t kSettleFrames = 2;
    int32_t lastInterruptionFrame = -kSettleFrames;
};
} // namespace Brenvik
