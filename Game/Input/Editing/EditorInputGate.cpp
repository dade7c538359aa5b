/*
 * Decides whether the pointer controller may pan, from the level editor's tool, the interaction
 * mode and the level state. Initialization resolves these sources together with the controller,
 * and each refresh computes the answer anew and writes it to the controller's panLocked flag. The
 * gate keeps no lock state of its own.
 */
#include "Game/Input/Editing/EditorInputGate.h"

#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/PointerInputController.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Time.h"

namespace Brenvik
{
// The step returned combines the base routine with the four lookups.
Ref<System::Object> EditorInputGate::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    // Levels not made in the editor have no level editor: the gate then never locks.
    Ref<System::Object> editor = ResolveComponent<IEditorToolModeSource>(this, levelEditor, nullptr, false, false);
    Ref<System::Object> state = ResolveComponent<EditorInteractionState>(this, editorState);
    Ref<System::Object> input = ResolveComponent<PointerInputController>(this, controller);
    return Ostrevan::RoutineSet::Of5(base, editor, state, input, ResolveComponent<StateBroadcaster>(this, stateBroadcaster));
}

// The result is written even when it is false; that is how a lock is released once the edit ends.
void EditorInputGate::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    SetPanLocked(ShouldLock());
}

// A missing source means no lock, so panning stays available until all three are resolved.
bool EditorInputGate::ShouldLock()
{
    if (!levelEditor || !editorState || !stateBroadcaster)
        return false;
    const EditorToolMode tool = levelEditor->get_Mode();
    const EditorMode interaction = editorState->get_Mode();
    // The interaction mode counts only with the object tool: Moving under the terrain tool does
    // not make this true.
    const bool busy = tool == EditorToolMode::Objects &&
                      (interaction == EditorMode::Placing || interaction == EditorMode::Moving ||
                       interaction == EditorMode::ContextMenu);
    const LevelState state = stateBroadcaster->get_State();
    if (state == LevelState::kStopped)
        return tool == EditorToolMode::Terrain || tool == EditorToolMode::Paths || busy;
    // In the building state the terrain and path tools alone do not lock; every state other than
    // these two gives false.
    return state == LevelState::kAltBuilding && busy;
}

void EditorInputGate::SetPanLocked(bool locked)
{
    if (controller)
        controller->panLocked = locked;
}
} // namespace Brenvik
