/*
 * Passes the click to a static GamersNetwork request, so no manager has to be resolved first.
 */
#include "Game/Menus/PlatformServices/ShowLeaderboardsButton.h"

#include "Libraries/Tracking/GamersNetwork.h"

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;

void ShowLeaderboardsButton::OnClick()
{
    GamersNetwork::ShowLeaderboardUI(System::String::Empty());
}
} // namespace Brenvik
