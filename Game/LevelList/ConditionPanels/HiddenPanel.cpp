/*
 * Passes a constant false to the visibility base at every refresh.
 */
#include "Game/LevelList/ConditionPanels/HiddenPanel.h"

namespace Brenvik
{
void HiddenPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void HiddenPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(false);
}
} // namespace Brenvik
