/*
 * Shows the children when the goal reports itself reached for the zone.
 */
#include "Game/BuildingInput/VisibilityFollowers/ArrivalGoalVisibility.h"

#include "Game/BuildingInput/SourceLookup.h"
#include "Game/Vehicles/ArrivalGoal.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> ArrivalGoalVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ApplyDefaultChildState(),
                                     ResolveIfMissing(this, goal),
                                     ResolveIfMissing(this, zone));
}

void ArrivalGoalVisibility::OnRefresh()
{
    // Both sources must be alive before the goal is asked; && stops at the first false, so a
    // missing one hides the children and IsReached is not called.
    SetVisible(Alive(goal) && Alive(zone) && goal->IsReached(zone));
}
} // namespace Brenvik
