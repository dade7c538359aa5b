/*
 * Hands the owner to the delete tool on click. Refresh restricts the button for buried links only,
 * where the row around the link decides whether an item may go.
 */
#include "Game/EditorControls/ObjectControls/DeleteObjectButton.h"

#include "Game/EditorControls/ObjectControls/ObjectRowSources.h"
#include "Game/EditorTools/ObjectDeleteTool.h"
#include "Game/Switches/SwitchableRow.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace ObjectRowSources;

Ref<System::Object> DeleteObjectButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<ObjectDeleteTool>(this, deleteTool),
                                     ResolveComponent<IEditorSelectionSource>(this, selectionSource));
}

void DeleteObjectButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    Ref<LevelEditorObject> owner = OwnerOf(selectionSource);
    // For every other kind the method stops here and leaves the button's interactability
    // untouched.
    if (!button || !IsInitialized(selectionSource) || !owner || owner->kind != EditorObjectKindId::BuriedLink)
        return;
    // The row is sought from the owner upwards, whereas RowOf searches its children. A link
    // without a row gets a disabled button.
    Ref<SwitchableRow> row = owner->GetComponentInParent<SwitchableRow>();
    button->set_interactable(row && row->CanRemove());
}

void DeleteObjectButton::OnClick()
{
    // The owner is read at the click, not kept from the last refresh, and can be null.
    if (deleteTool)
        deleteTool->Delete(OwnerOf(selectionSource));
}
} // namespace Brenvik
