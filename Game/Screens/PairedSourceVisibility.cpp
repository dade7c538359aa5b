/*
 * Shows or hides an element by whether two level sources both hold a level. The sources are
 * resolved during initialisation and tested again at each refresh.
 */
#include "Game/Screens/PairedSourceVisibility.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> PairedSourceVisibility::OnInitialize()
{
    Ref<System::Object> defaults = UiVisibilityController::OnInitialize();
    // The base routine and both lookups go into one set, returned for the caller to run.
    return Ostrevan::RoutineSet::Of3(defaults, ResolveComponent<LevelSource>(this, firstSource, firstSourceName),
                                     ResolveComponent<LevelSource>(this, secondSource, secondSourceName));
}

void PairedSourceVisibility::OnRefresh()
{
    // The base refresh comes first, so the visibility set below is the last one applied here.
    UiVisibilityController::OnRefresh();
    // SetVisible applies its value against invert: asking for invert itself hides the element.
    const bool bothLoaded = firstSource && secondSource && firstSource->get_HasLevel() && secondSource->get_HasLevel();
    SetVisible(bothLoaded ? true : invert);
}
} // namespace Brenvik
