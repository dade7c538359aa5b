/*
 * Compares the selected element's state with a configured number on each refresh, after the base
 * refresh has run. Start-up applies the default child state and looks up the source.
 */
#include "Game/EditorControls/Connections/ElementStateVisibility.h"

#include "Game/EditorControls/Connections/ConnectionControlSupport.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using ConnectionControlSupport::ElementOf;

Ref<System::Object> ElementStateVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveComponent<IHighlightElementSource>(this, selectionSource));
}

void ElementStateVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<IHighlightElement> element = ElementOf(selectionSource);
    // Without an element the state is not read and the condition counts as false, even when value
    // is 0.
    SetVisible(element && element->get_State() == value);
}
} // namespace Brenvik
