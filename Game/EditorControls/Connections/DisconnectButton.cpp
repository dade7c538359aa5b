/*
 * Greys the button out on refresh when there is nothing to disconnect, and on a click passes the
 * selected element to the tool.
 */
#include "Game/EditorControls/Connections/DisconnectButton.h"

#include "Game/EditorControls/Connections/ConnectionControlSupport.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"

namespace Brenvik
{
using ConnectionControlSupport::ElementOf;

void DisconnectButton::OnRefresh()
{
    ConnectionButton::OnRefresh();
    // Without a button there is nothing to update, so the source is not read at all.
    if (!button)
        return;
    Ref<IHighlightElement> element = Ostrevan::DependencyReadiness::IsDependencyReady(this, selectionSource.GetObject())
                                         ? ElementOf(selectionSource)
                                         : Ref<IHighlightElement>();
    button->set_interactable(element && element->HasRelations());
}

// Readiness is tested again here instead of relying on the last refresh.
void DisconnectButton::OnClick()
{
    if (connectionTool && Ostrevan::DependencyReadiness::IsDependencyReady(this, selectionSource.GetObject()))
        connectionTool->Disconnect(ElementOf(selectionSource));
}
} // namespace Brenvik
