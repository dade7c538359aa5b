/*
 * Forwards a click to the tutorial controller under the name held in eventName, with the
 * controller resolved alongside the base's initialization.
 */
#include "Game/Tutorials/Panels/TutorialEventButton.h"

#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Saves/NamedFlagStore.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/TutorialController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> TutorialEventButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(), ResolveComponent<TutorialController>(this, tutorial));
}

void TutorialEventButton::OnClick()
{
    // The name is read at the click, so a changed eventName takes effect at the next one.
    tutorial->FireEvent(eventName);
}
} // namespace Brenvik
