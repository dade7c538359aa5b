/*
 * Asks the current level whether mode index is open; the level source is resolved at
 * initialisation and read afresh at each refresh.
 */
#include "Game/LevelList/ConditionPanels/LevelAllowsPanel.h"

#include "Game/LevelList/ConditionPanels/PanelConditions.h"
#include "Game/LevelState/LevelSource.h"

namespace Brenvik
{
using namespace PanelConditions;

void LevelAllowsPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> LevelAllowsPanel::OnInitialize()
{
    return WithResolved(this, levelSource);
}

void LevelAllowsPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // A missing source hides the panel, just as a missing level does.
    Ref<PlayableEntry> level = levelSource ? levelSource->get_CurrentLevel() : Ref<PlayableEntry>();
    SetVisible(level && level->IsModeOpen(index));
}
} // namespace Brenvik
