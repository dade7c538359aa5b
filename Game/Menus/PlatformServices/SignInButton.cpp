/*
 * Returns the base button's routine and the manager lookup as one combined routine; the click then
 * uses the instance which that lookup stored, so it depends on initialisation.
 */
#include "Game/Menus/PlatformServices/SignInButton.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/Tracking/GamersNetwork.h"

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;

Ref<System::Object> SignInButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<GamersNetwork>(this, platformServices));
}

void SignInButton::OnClick()
{
    platformServices->ConnectBackend();
}
} // namespace Brenvik
