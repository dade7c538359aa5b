/*
 * Moves the catalogue one group back or forward on a click, with CanStep deciding both whether the
 * button is interactable and whether the click acts.
 */
#include "Game/LevelList/LevelGroupStepButton.h"

#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelList/LevelItemQueries.h"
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
    bool known = false;
    const bool possible = LevelItemQueries::CanStep(catalogue, direction, known);
    // Without a known answer the button keeps its last interactable state.
    if (known)
        button->set_interactable(possible);
}

void LevelGroupStepButton::OnClick()
{
    bool known = false;
    // Asked again at the click, since the interactable state holds only the answer of an earlier
    // refresh. Below, a direction other than kPrevious leads to the next group, so unwanted
    // directions have to be stopped here.
    if (!LevelItemQueries::CanStep(catalogue, direction, known))
        return;
    if (direction == kPrevious)
        catalogue->SelectPreviousGroup();
    else
        catalogue->SelectNextGroup();
}
} // namespace Brenvik
