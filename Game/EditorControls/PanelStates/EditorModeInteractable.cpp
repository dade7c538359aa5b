/*
 * Looks up the editor's interaction state and, at each refresh, makes the group interactable if
 * the current mode's number is in allowedModes. Without an editor state the group is unusable.
 */
#include "Game/EditorControls/PanelStates/EditorModeInteractable.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void EditorModeInteractable::Ctor()
{
    allowedModes = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    CanvasGroupInteractable::Ctor();
}

Ref<System::Object> EditorModeInteractable::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(CanvasGroupInteractable::OnInitialize(),
                                    ResolveComponent<EditorInteractionState>(this, editorState));
}

void EditorModeInteractable::OnRefresh()
{
    CanvasGroupInteractable::OnRefresh();
    // Modes are listed as plain numbers, hence the cast; an empty list matches no mode and keeps
    // the group unusable.
    SetInteractable(editorState && allowedModes->Contains(static_cast<int32_t>(editorState->get_Mode())));
}
} // namespace Brenvik
