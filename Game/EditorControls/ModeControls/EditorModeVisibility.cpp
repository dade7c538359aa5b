/*
 * Compares the editor's mode with its own on each refresh, so no mode event is needed; while the
 * editor is unresolved the controls are hidden.
 */
#include "Game/EditorControls/ModeControls/EditorModeVisibility.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> EditorModeVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<LevelEditor>(this, levelEditor));
}

void EditorModeVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(levelEditor && levelEditor->get_Mode() == modeValue);
}
} // namespace Brenvik
