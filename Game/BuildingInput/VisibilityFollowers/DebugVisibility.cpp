/*
 * Shows the children while the debug switch is active, and hides them when it is off, missing or
 * dead.
 */
#include "Game/BuildingInput/VisibilityFollowers/DebugVisibility.h"

#include "Game/BuildingInput/DebugSwitch.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> DebugVisibility::OnInitialize()
{
    // The switch's lookup is returned together with the default child state as one routine set.
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveIfMissing(this, debugSwitch));
}

void DebugVisibility::OnRefresh()
{
    SetVisible(Alive(debugSwitch) && debugSwitch->get_IsActive());
}
} // namespace Brenvik
