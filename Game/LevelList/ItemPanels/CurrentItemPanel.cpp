/*
 * Marks the entry view that shows its source's current item; both views are resolved at
 * initialization and their models compared at each refresh.
 */
#include "Game/LevelList/ItemPanels/CurrentItemPanel.h"

#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> CurrentItemPanel::OnInitialize()
{
    Ref<System::Object> base = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of3(base, ResolveComponent<EntryView>(this, itemSource),
                                     ResolveComponent<EntryView>(this, view));
}

void CurrentItemPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> shown = view->get_Model();
    // The comparison is by object identity. Without the null test two empty views would match and
    // show the panel.
    SetVisible(!shown.IsNull() && shown.Get() == itemSource->get_Model().Get());
}
} // namespace Brenvik
