/*
 * Removes the last item of the owner's row on click. Initialisation resolves the selection source
 * and then takes the row once.
 */
#include "Game/EditorControls/ObjectControls/RemoveRowItemButton.h"

#include "Game/EditorControls/ObjectControls/ObjectRowSources.h"
#include "Game/Switches/SwitchableRow.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace ObjectRowSources;

Ref<System::Object> RemoveRowItemButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> RemoveRowItemButton::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                      ResolveComponent<IEditorSelectionSource>(this, selectionSource));
    // This must follow the yield: before it the source may be unset and RowOf would give null.
    itemRow = RowOf(selectionSource);
}

void RemoveRowItemButton::OnClick()
{
    // This class does not set the button's interactability, so this check is what turns away a
    // click when nothing can be removed.
    if (itemRow && itemRow->CanRemove())
        itemRow->RemoveLast();
}
} // namespace Brenvik
