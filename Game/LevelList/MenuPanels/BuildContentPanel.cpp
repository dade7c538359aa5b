/*
 * Recomputes visibility from scratch at each refresh, from the bridge model's segments and the set
 * of placed objects. Either one is enough to show the panel.
 */
#include "Game/LevelList/MenuPanels/BuildContentPanel.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectSet.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

void BuildContentPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> BuildContentPanel::OnInitialize()
{
    return RoutineSet::Of3(UiVisibilityController::OnInitialize(),
                           Ref<System::Object>(ResolveComponent<BridgeController>(this, construction)),
                           Ref<System::Object>(ResolveComponent<IPlacedObjectSet>(this, placedObjects)));
}

void BuildContentPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    bool hasElements = false;
    // The bridge may be absent, and then counts as having no elements; placedObjects is read
    // without such a test and must be resolved first.
    if (construction)
        hasElements = construction->BuildBridgeModel()->Segments->Count() > 0;
    int32_t placed = 0;
    // With two objects, neither placed by the player, placed stays 0 and only a bridge segment can
    // show the panel.
    for (int32_t i = 0; i < placedObjects->get_PlacedObjectCount(); ++i)
        if (placedObjects->IsPlacedByPlayer(i))
            ++placed;
    SetVisible(placed > 0 || hasElements);
}
} // namespace Brenvik
