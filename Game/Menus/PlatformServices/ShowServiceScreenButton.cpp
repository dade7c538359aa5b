/*
 * Passes the click to a static GamersNetwork request and keeps no state.
 */
#include "Game/Menus/PlatformServices/ShowServiceScreenButton.h"

#include "Libraries/Tracking/GamersNetwork.h"

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;

void ShowServiceScreenButton::OnClick()
{
    GamersNetwork::ShowServiceUI();
}
} // namespace Brenvik
