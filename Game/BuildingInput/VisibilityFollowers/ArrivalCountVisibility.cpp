/*
 * Shows the children while the arrival zone's count is above zero; zero hides them, and so does a
 * missing or dead zone.
 */
#include "Game/BuildingInput/VisibilityFollowers/ArrivalCountVisibility.h"

#include "Game/BuildingInput/SourceLookup.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> ArrivalCountVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveIfMissing(this, zone));
}

void ArrivalCountVisibility::OnRefresh()
{
    // Alive comes first so that the count is not read through a missing zone.
    SetVisible(Alive(zone) && zone->get_Count() > 0);
}
} // namespace Brenvik
