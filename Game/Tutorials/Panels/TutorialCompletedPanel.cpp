/*
 * Sets the panel's visibility from two lookups under the same level id: the tutorial controller
 * says whether there is a tutorial, the flag store whether it is completed. Both, and the level
 * source, are resolved at initialization, which must be done before OnRefresh uses them.
 */
#include "Game/Tutorials/Panels/TutorialCompletedPanel.h"

#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Saves/NamedFlagStore.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/TutorialController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> TutorialCompletedPanel::OnInitialize()
{
    return Ostrevan::RoutineSet::Of4(UiVisibilityController::OnInitialize(), ResolveComponent<TutorialController>(this, tutorial),
                                     ResolveComponent<NamedFlagStore>(this, completionStore),
                                     ResolveComponent<LevelSource>(this, levelSource));
}

void TutorialCompletedPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Stays false unless there is a current level with a tutorial; the flag is not read otherwise.
    bool visible = false;
    if (Ref<PlayableEntry> level = levelSource->get_CurrentLevel())
        if (tutorial->HasTutorial(level->get_Id()))
            visible = completionStore->GetFlag(level->get_Id());
    SetVisible(visible);
}
} // namespace Brenvik
