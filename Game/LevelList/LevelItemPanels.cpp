/*
 * Decides the visibility of four kinds of panel on the level selection screen. Each OnInitialize
 * hands back the base's routine together with the lookups of the views or catalogue that its
 * OnRefresh reads later. OnRefresh runs the base's refresh first and then calls SetVisible; two
 * panels decide anew on each refresh, the other two only after HasChanged reports their source.
 */
#include "Game/LevelList/LevelItemPanels.h"

#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelList/LevelItemQueries.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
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
    // Models are compared by identity, not by id. The null test matters because two empty views
    // would otherwise compare equal and show the panel.
    Ref<PlayableEntry> shown = view->get_Model();
    SetVisible(!shown.IsNull() && shown.Get() == itemSource->get_Model().Get());
}

Ref<System::Object> PlayableItemPanel::OnInitialize()
{
    Ref<System::Object> base = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<EntryView>(this, itemSource));
}

void PlayableItemPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // While the source is unchanged or not ready, SetVisible is not called and the last decision
    // stands. An item that is not a level counts as playable, so it shows the panel.
    if (HasChanged(Ref<System::Object>(itemSource)) &&
        Ostrevan::DependencyReadiness::IsDependencyReady(this, Ref<System::Object>(itemSource)))
        SetVisible(LevelItemQueries::IsPlayable(itemSource->get_Model()));
}

Ref<System::Object> LevelProgressPanel::OnInitialize()
{
    Ref<System::Object> base = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<EntryView>(this, itemSource));
}

void LevelProgressPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> item = itemSource->get_Model();
    // Tested before the minimum, so an empty source hides the panel even when minimumProgress is
    // 0.
    if (item.IsNull())
    {
        SetVisible(false);
        return;
    }
    // A minimum of 0 holds for every item, stored or not.
    SetVisible(minimumProgress <= 0 || LevelProgressStore::get_Instance()->HasStatus(item->get_Id(), minimumProgress));
}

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
    // CanStep sets known to false for a direction such as 2; the panel then keeps its present
    // visibility instead of being hidden.
    const bool possible = LevelItemQueries::CanStep(catalogue, direction, known);
    if (known)
        SetVisible(possible);
}
} // namespace Brenvik
