/*
 * Shows a panel when the id on its own object is found among the tutorial's highlighted ids.
 * Initialization takes the HighlightId from the object and resolves the controller; each refresh
 * then searches the controller's list afresh, so no result is cached between refreshes.
 */
#include "Game/Tutorials/Panels/TutorialHighlightPanel.h"

#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Saves/NamedFlagStore.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/TutorialController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
namespace
{
bool Highlights(const Ref<TutorialController>& tutorial, const Ref<System::String>& id)
{
    // The list is read only while highlighting is active; ids still in it at other times show no
    // panel.
    if (!tutorial->get_HighlightActive())
        return false;
    Ref<System::Collections::Generic::List<System::String>> ids = tutorial->get_HighlightedIds();
    for (int32_t i = 0; i < ids->Count(); ++i)
        if (System::String::Equals((*ids)[i].Get(), id.Get()))
            return true;
    return false;
}
} // namespace

// The id is the panel's own object's, never another element's.
Ref<System::Object> TutorialHighlightPanel::OnInitialize()
{
    highlightId = GetComponent<HighlightId>();
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(), ResolveComponent<TutorialController>(this, tutorial));
}

void TutorialHighlightPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // An object without a HighlightId keeps its panel hidden, and testing it first also guards the
    // read of Id.
    SetVisible(highlightId && Highlights(tutorial, highlightId->Id));
}
} // namespace Brenvik
