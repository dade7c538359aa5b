/*
 * Each click becomes one game service request, static for the screens but made on a resolved
 * component for the sign-in.
 */
#include "Game/Menus/GameServiceButtons.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/Tracking/GamersNetwork.h"

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;

void ShowAchievementsButton::OnClick()
{
    GamersNetwork::ShowAchievementsUI();
}

Ref<System::Object> SignInButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    // The set adds the lookup to the base routine; OnClick calls through platformServices without
    // testing it, so it must be filled by then.
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<GamersNetwork>(this, platformServices));
}

void SignInButton::OnClick()
{
    platformServices->ConnectBackend();
}

void ShowServiceScreenButton::OnClick()
{
    GamersNetwork::ShowServiceUI();
}

void ShowLeaderboardsButton::OnClick()
{
    GamersNetwork::ShowLeaderboardUI(System::String::Empty());
}
} // namespace Brenvik
