/*
 * Compares the record table's current index with the panel's own; OnInitialize resolves the table
 * that OnRefresh then requires.
 */
#include "Game/LevelList/ConditionPanels/SelectionIndexPanel.h"

#include "Game/BuildButtons/IndexedRecord.h"
#include "Game/BuildButtons/RecordTable.h"
#include "Game/LevelList/ConditionPanels/PanelConditions.h"

namespace Brenvik
{
using namespace PanelConditions;

void SelectionIndexPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> SelectionIndexPanel::OnInitialize()
{
    return WithResolved(this, recordTable);
}

void SelectionIndexPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // An unresolved table raises a null reference rather than hiding the panel.
    if (!recordTable)
        ScriptRuntime::ThrowNullReference();
    SetVisible(recordTable->get_CurrentIndex() == index);
}
} // namespace Brenvik
