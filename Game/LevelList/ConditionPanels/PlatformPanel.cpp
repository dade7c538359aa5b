/*
 * Decides from the platform, two flags and the store link, all read anew at each refresh.
 */
#include "Game/LevelList/ConditionPanels/PlatformPanel.h"

#include "Game/LevelList/ConditionPanels/PanelConditions.h"

namespace Brenvik
{
using namespace PanelConditions;

void PlatformPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void PlatformPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // The store kind matters on macOS only; iOS ignores it.
    SetVisible((RunsOn(Platform::Ios) && showOnPlatformOne) ||
               (RunsOn(Platform::MacOs) && showOnPlatformFive && StoreLinkNames(kPanelStoreKind)));
}
} // namespace Brenvik
