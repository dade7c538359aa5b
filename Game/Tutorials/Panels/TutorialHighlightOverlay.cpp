/*
 * Copies the tutorial controller's highlight state to the overlay's visibility at each refresh;
 * the controller is resolved at initialization, which must come first.
 */
#include "Game/Tutorials/Panels/TutorialHighlightOverlay.h"

#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Saves/NamedFlagStore.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/TutorialController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> TutorialHighlightOverlay::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(), ResolveComponent<TutorialController>(this, tutorial));
}

void TutorialHighlightOverlay::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Only the active state counts here; which ids are highlighted is left to
    // TutorialHighlightPanel.
    SetVisible(tutorial->get_HighlightActive());
}
} // namespace Brenvik
