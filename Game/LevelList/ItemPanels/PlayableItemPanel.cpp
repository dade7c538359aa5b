/*
 * Passes the playable state of its source's item to the visibility base.
 */
#include "Game/LevelList/ItemPanels/PlayableItemPanel.h"

#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelList/LevelItemQueries.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> PlayableItemPanel::OnInitialize()
{
    Ref<System::Object> base = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<EntryView>(this, itemSource));
}

void PlayableItemPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Readiness is tested only after HasChanged has returned true. If either is false SetVisible
    // is not called, so the panel stays as it was and no model is read from a source that is not
    // ready.
    if (HasChanged(Ref<System::Object>(itemSource)) &&
        Ostrevan::DependencyReadiness::IsDependencyReady(this, Ref<System::Object>(itemSource)))
        SetVisible(LevelItemQueries::IsPlayable(itemSource->get_Model()));
}
} // namespace Brenvik
