/*
 * Moves the level catalogue one group back or forward, with OnRefresh and OnClick applying the
 * same tests to the button's flag and to the step itself.
 */
#include "Game/Menus/LevelGroupStepButton.h"

#include "Game/LevelState/LevelCatalog.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LevelGroupStepButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LevelCatalog>(this, catalogue));
}

void LevelGroupStepButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    if (!HasChanged(Ref<System::Object>(catalogue)) || !button)
        return;
    if (direction == kPrevious)
        button->set_interactable(catalogue->HasPreviousGroup());
    else if (direction == kNext)
        button->set_interactable(catalogue->HasNextGroup(true));
}

void LevelGroupStepButton::OnClick()
{
    // Tested again because an input command on an object without a canvas button gets here with no
    // interactable flag checked; with no further group the click does nothing.
    if (direction == kPrevious && catalogue->HasPreviousGroup())
        catalogue->SelectPreviousGroup();
    else if (direction == kNext && catalogue->HasNextGroup(true))
        catalogue->SelectNextGroup();
}
} // namespace Brenvik
