#pragma once
// The level session's selection manager (the building interaction's joint selection is the bridge's
// SelectionController): the hovered object, whose highlight a press refreshes, and the three things the
// player points at, kept apart: the picked bridge part, the selected level object that tools act on and the
// focused object under the pointer. Picking clears the selection and the focus; selecting or focusing
// clears the pick. Every change is announced to the change listeners. Main thread.
#include "Game/LevelData/EditorObjectKinds.h"
#include "Game/LevelState/LevelState.h"
#include "Game/UiState/HoverHighlight.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Color.h"

#include <cstdint>

namespace Brenvik
{
class IEditorModeState;
class ILevelProvider;
class ILevelStateSource;
} // namespace Brenvik

namespace Brenvik::Session
{
using ScriptRuntime::Ref;

class SelectionManager : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SelectionManager, Ostrevan::ExtendedBehaviour)

public:
    // How the selection reads a level object's kind (EditorObjectKindId::None for an object without one). The level objects
    // sit above the selection: the game module installs it when it registers; without it nothing has a kind.
    using KindReader = EditorObjectKindId (*)(System::Object& object);
    SCRIPT_HIDDEN static void SetKindReader(KindReader reader);
    SCRIPT_HIDDEN static EditorObjectKindId KindOf(const Ref<System::Object>& object);
    // How the selection finds the level editor (above the selection) for its field levelEditor, tracked; the
    // lookup's step. The game module installs it; without it there is no level editor.
    using LevelEditorLookup = Ref<System::Object> (*)(SelectionManager& requester);
    SCRIPT_HIDDEN static void SetLevelEditorLookup(LevelEditorLookup lookup);

    // One a level: the building cursor and handlers find it by type.
    bool IsSingletonObject() override { return true; }
    // The base routine with the four lookups in field order (level editor, level state, editor mode,
    // level provider), one step.
    Ref<System::Object> OnInitialize() override;
    // After the base: a change of the level editor or of the level's state clears the selection, then
    // the focus (not the pick).
    void OnRefresh() override;
    void ClearHovered() { hovered = nullptr; }
    void ClearSelected() { SetPicked(nullptr); }
    // The bridge part under the pointer (what a pick at the pointer found, or none).
    Ref<System::Object> get_Picked() const { return picked; }
    Ref<System::Object> get_Selected() const { return selected; }
    Ref<System::Object> get_Focused() const { return focused; }
    // Raises the selection event of the part that loses the pick, then of the one that gains it.
    void SetPicked(Ref<System::Object> part);
    // The level object under the pad's cursor, and the target it stands for. Clearing is always accepted; a
    // refused write changes and announces nothing; a selection closes the editor's context menu.
    void SetSelected(Ref<System::Object> object);
    void SetFocused(Ref<System::Object> target);
    // What may be selected or focused follows the level's state: anything while the level is edited
    // (kStopped); in the building state of a level made with the level editor (kAltBuilding) only portals
    // may be selected and nothing focused; nothing otherwise.
    bool CanSelect(Ref<System::Object> object);
    // What tools act on: the selection in a level made with the level editor, else the focus.
    Ref<System::Object> GetActiveObject();

    // How the level editor highlights the selected and the focused object.
    QuarnEngine::Color selectedColor{};
    QuarnEngine::Color focusedColor{};
    Ref<HoverHighlight> hovered;
    Ref<System::Object> picked;
    Ref<System::Object> selected;
    Ref<System::Object> focused;
    Ref<Ostrevan::ExtendedBehaviour> levelEditor;
    Ref<ILevelStateSource> stateSource;
    Ref<IEditorModeState> editorState;
    Ref<ILevelProvider> levelProvider;

private:
    // The source's state; kNone without one.
    SCRIPT_HIDDEN LevelState CurrentLevelState();
    // Stores a new selection or focus the rules accept; false when it stores nothing.
    SCRIPT_HIDDEN bool Store(Ref<System::Object>& field, Ref<System::Object> value);
    // After a stored selection or focus: a live one clears the pick; then the change is announced.
    SCRIPT_HIDDEN void ClearPickFor(const Ref<System::Object>& stored);
};
} // namespace Brenvik::Session
