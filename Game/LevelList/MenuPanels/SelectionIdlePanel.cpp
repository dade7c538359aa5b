/*
 * Copies the record table's idle flag to the panel's visibility at each refresh, after the base's
 * own refresh. The table is looked up during initialization and read without a null test, so it
 * must be resolved first.
 */
#include "Game/LevelList/MenuPanels/SelectionIdlePanel.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

void SelectionIdlePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> SelectionIdlePanel::OnInitialize()
{
    return RoutineSet::Of(UiVisibilityController::OnInitialize(),
                          Ref<System::Object>(ResolveComponent<RecordTable>(this, recordTable)));
}

void SelectionIdlePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(recordTable->get_IsIdle());
}
} // namespace Brenvik
