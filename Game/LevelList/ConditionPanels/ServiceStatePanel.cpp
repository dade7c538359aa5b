/*
 * Combines the service's sign-in state with a platform test, looking the service up at each
 * refresh.
 */
#include "Game/LevelList/ConditionPanels/ServiceStatePanel.h"

#include "Game/LevelList/ConditionPanels/PanelConditions.h"

namespace Brenvik
{
using namespace PanelConditions;

void ServiceStatePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void ServiceStatePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<GamersNetwork> service = ExistingService();
    // A missing service gives false before any state is compared, even for expectedState 0.
    SetVisible(service && service->get_SignInState() == expectedState &&
               (showOnAllPlatforms || RunsOn(Platform::Android)));
}
} // namespace Brenvik
