/*
 * Ties an element's visibility to its follower's value, applied anew at each refresh.
 */
#include "Game/Switches/SwitchStateVisibility.h"

#include "Game/Switches/SwitchStateFollower.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> SwitchStateVisibility::OnInitialize()
{
    Ref<System::Object> defaults = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of(defaults, ResolveComponent<SwitchStateFollower>(this, follower));
}

void SwitchStateVisibility::OnRefresh()
{
    // The base refresh runs first, so the follower's value is set last; without a follower the
    // base's result stands.
    UiVisibilityController::OnRefresh();
    if (follower)
        SetVisible(follower->isOn);
}
} // namespace Brenvik
