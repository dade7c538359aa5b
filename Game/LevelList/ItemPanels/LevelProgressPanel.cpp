/*
 * Shows a panel by the stored progress of its source's item, and hides it when there is no item.
 * With minimumProgress 0 the store is not consulted; with the default 1 HasStatus decides from the
 * item's id.
 */
#include "Game/LevelList/ItemPanels/LevelProgressPanel.h"

#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LevelProgressPanel::OnInitialize()
{
    Ref<System::Object> base = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<EntryView>(this, itemSource));
}

void LevelProgressPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> item = itemSource->get_Model();
    // This early return also keeps get_Id from being called on a null item.
    if (item.IsNull())
    {
        SetVisible(false);
        return;
    }
    // A minimum of 0 holds for every item, stored or not.
    SetVisible(minimumProgress <= 0 || LevelProgressStore::get_Instance()->HasStatus(item->get_Id(), minimumProgress));
}
} // namespace Brenvik
