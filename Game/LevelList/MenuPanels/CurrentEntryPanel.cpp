/*
 * Joins the base's initialization with the lookup of a view and an entry source, then compares the
 * two at each refresh.
 */
#include "Game/LevelList/MenuPanels/CurrentEntryPanel.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

void CurrentEntryPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> CurrentEntryPanel::OnInitialize()
{
    return RoutineSet::Of3(UiVisibilityController::OnInitialize(),
                           Ref<System::Object>(ResolveComponent<EntryView>(this, view)),
                           Ref<System::Object>(ResolveComponent<IEntrySource>(this, entrySource)));
}

void CurrentEntryPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> shown = view->get_Model();
    // The same object is required, not equal data. An empty view hides the panel even when the
    // source has no entry either.
    SetVisible(shown && shown.Get() == entrySource->get_CurrentEntry().Get());
}
} // namespace Brenvik
