/*
 * Passes the click to a static GamersNetwork request, so it holds no manager reference.
 */
#include "Game/Menus/PlatformServices/ShowAchievementsButton.h"

#include "Libraries/Tracking/GamersNetwork.h"

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;

void ShowAchievementsButton::OnClick()
{
    GamersNetwork::ShowAchievementsUI();
}
} // namespace Brenvik
