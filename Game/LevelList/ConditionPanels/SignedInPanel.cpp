/*
 * Looks the service singleton up at each refresh, so no component is resolved at initialisation.
 */
#include "Game/LevelList/ConditionPanels/SignedInPanel.h"

#include "Game/LevelList/ConditionPanels/PanelConditions.h"

namespace Brenvik
{
using namespace PanelConditions;

void SignedInPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void SignedInPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<GamersNetwork> service = ExistingService();
    // No service counts as not signed in.
    SetVisible(service && service->get_SignedIn());
}
} // namespace Brenvik
