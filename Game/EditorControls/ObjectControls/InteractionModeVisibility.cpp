/*
 * Shows its controls while the number of the editor's current interaction mode is in a
 * configurable list.
 */
#include "Game/EditorControls/ObjectControls/InteractionModeVisibility.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void InteractionModeVisibility::Ctor()
{
    // OnRefresh uses the list without a null check, so it must exist from construction on. While
    // it is empty, no mode shows the controls.
    visibleModes = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    UiVisibilityController::Ctor();
}

Ref<System::Object> InteractionModeVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<EditorInteractionState>(this, editorState));
}

void InteractionModeVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Modes are compared as integers: with 1 and 3 listed, mode 3 shows the controls and mode 2
    // hides them.
    SetVisible(editorState && visibleModes->Contains(static_cast<int32_t>(editorState->get_Mode())));
}
} // namespace Brenvik
