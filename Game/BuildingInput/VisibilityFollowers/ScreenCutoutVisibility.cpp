/*
 * Shows the children when TableData reports a cutout.
 */
#include "Game/BuildingInput/VisibilityFollowers/ScreenCutoutVisibility.h"

#include "Game/BuildingInput/SourceLookup.h"
#include "Game/BuildingInput/Tables/TableData.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> ScreenCutoutVisibility::OnInitialize()
{
    // OnRefresh uses the static test and does not read tables; resolving it here ties the
    // initialisation to the table data.
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveIfMissing(this, tables));
}

void ScreenCutoutVisibility::OnRefresh()
{
    SetVisible(TableData::ScreenHasCutout());
}
} // namespace Brenvik
