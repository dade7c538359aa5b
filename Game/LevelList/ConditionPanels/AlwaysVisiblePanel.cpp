/*
 * Passes true at every refresh, without running the base's OnRefresh first.
 */
#include "Game/LevelList/ConditionPanels/AlwaysVisiblePanel.h"

namespace Brenvik
{
void AlwaysVisiblePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void AlwaysVisiblePanel::OnRefresh()
{
    SetVisible(true);
}
} // namespace Brenvik
