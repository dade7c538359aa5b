/*
 * Keeps an add button in step with the owner's row and adds an item on click. Initialisation
 * resolves the selection source, takes the row once and subscribes to it; from then on the row's
 * change callback drives the button.
 */
#include "Game/EditorControls/ObjectControls/AddRowItemButton.h"

#include "Game/EditorControls/ObjectControls/ObjectRowSources.h"
#include "Game/Switches/SwitchableRow.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace ObjectRowSources;

Ref<System::Object> AddRowItemButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AddRowItemButton::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                      ResolveComponent<IEditorSelectionSource>(this, selectionSource));
    // The row can be looked up only after the yield, because the source is not resolved before it.
    itemRow = RowOf(selectionSource);
    if (itemRow)
        itemRow->AddChangeListener(Ostrevan::ChangeCallback::Bind<&AddRowItemButton::OnRowChanged>(this));
    // The callback reports changes only, so the starting state has to be set here.
    UpdateInteractable();
}

void AddRowItemButton::UpdateInteractable()
{
    if (button && itemRow)
        button->set_interactable(itemRow->CanAdd());
}

void AddRowItemButton::OnClick()
{
    if (itemRow && itemRow->CanAdd())
        itemRow->Add();
}
} // namespace Brenvik
