/*
 * Shows the children while the handling state is available. The element does not enter the
 * condition; its selection signal only decides when the condition is read again.
 */
#include "Game/BuildingInput/VisibilityFollowers/ElementHandlingVisibility.h"

#include "Game/Bridge/BridgeElement.h"
#include "Game/BuildingInput/DebugSwitch.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/BuildingInput/VehicleHandlingState.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> ElementHandlingVisibility::OnInitialize()
{
    // The element is filled here as well as at enabling; the handling state comes from the lookup
    // returned below.
    FillSources();
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveIfMissing(this, handling));
}

void ElementHandlingVisibility::FillSources()
{
    ParentIfMissing(this, element);
}

void ElementHandlingVisibility::Listen(bool subscribe)
{
    if (element)
        ListenTo(element->SelectionChanged, subscribe);
}

void ElementHandlingVisibility::OnRefresh()
{
    SetVisible(Alive(handling) && handling->IsAvailable());
}
} // namespace Brenvik
