/*
 * Forwards a click to the tutorial controller as the fixed continue event; the controller is
 * resolved together with the base's initialization, which must come before the first click.
 */
#include "Game/Tutorials/Panels/TutorialContinueButton.h"

#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Saves/NamedFlagStore.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/TutorialController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> TutorialContinueButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(), ResolveComponent<TutorialController>(this, tutorial));
}

void TutorialContinueButton::OnClick()
{
    // The name comes from TutorialCommands, so this button has no event name to set up.
    tutorial->FireEvent(System::String::FromUtf8(TutorialCommands::kContinue));
}
} // namespace Brenvik
