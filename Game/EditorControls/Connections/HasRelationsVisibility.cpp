/*
 * Asks the selected element on each refresh whether it has relations and passes the answer to
 * SetVisible. Start-up applies the default child state and looks up the source.
 */
#include "Game/EditorControls/Connections/HasRelationsVisibility.h"

#include "Game/EditorControls/Connections/ConnectionControlSupport.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using ConnectionControlSupport::ElementOf;

Ref<System::Object> HasRelationsVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveComponent<IHighlightElementSource>(this, selectionSource));
}

void HasRelationsVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<IHighlightElement> element = ElementOf(selectionSource);
    // A missing source or element counts as having no relations, and the order of the test keeps
    // HasRelations off an empty reference.
    SetVisible(element && element->HasRelations());
}
} // namespace Brenvik
