/*
 * A click only writes the mode to the level editor; the highlight follows on a refresh, which
 * compares the two modes, so a mode set elsewhere shows as well.
 */
#include "Game/EditorControls/ModeControls/EditorModeButton.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> EditorModeButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(), ResolveComponent<LevelEditor>(this, levelEditor));
}

void EditorModeButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // Until the editor is ready the highlight keeps its current state.
    if (highlight && Ostrevan::DependencyReadiness::IsDependencyReady(this, levelEditor))
        highlight->SetActive(levelEditor->get_Mode() == modeValue);
}

void EditorModeButton::OnClick()
{
    if (levelEditor)
        levelEditor->set_Mode(modeValue);
}
} // namespace Brenvik
