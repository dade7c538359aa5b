/*
 * Gathers the click handler's own start-up and the lookups of source and tool into one routine
 * set. Derived buttons then read both fields, still testing them for null.
 */
#include "Game/EditorControls/Connections/ConnectionButton.h"

#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> ConnectionButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<IHighlightElementSource>(this, selectionSource),
                                     ResolveComponent<ConnectionTool>(this, connectionTool));
}
} // namespace Brenvik
