/*
 * Shows a panel while the catalogue can step in its direction, asking LevelItemQueries::CanStep
 * again when the catalogue has changed.
 */
#include "Game/LevelList/ItemPanels/LevelGroupStepPanel.h"

#include "Game/LevelCatalog/LevelCatalog.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LevelGroupStepPanel::OnInitialize()
{
    Ref<System::Object> base = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LevelCatalog>(this, catalogue));
}

void LevelGroupStepPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!HasChanged(Ref<System::Object>(catalogue)))
        return;
    bool known = false;
    const bool possible = LevelItemQueries::CanStep(catalogue, direction, known);
    // When CanStep leaves known false its result is not used, and the panel keeps its last
    // visibility.
    if (known)
        SetVisible(possible);
}
} // namespace Brenvik
