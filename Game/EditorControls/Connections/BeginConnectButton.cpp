/*
 * A click passes the selected element to the tool, or an empty reference when no source is set.
 */
#include "Game/EditorControls/Connections/BeginConnectButton.h"

#include "Game/EditorControls/Connections/ConnectionControlSupport.h"
#include "Game/EditorHandles/ConnectionTool.h"

namespace Brenvik
{
using ConnectionControlSupport::ElementOf;

void BeginConnectButton::OnClick()
{
    if (connectionTool)
        connectionTool->BeginConnect(ElementOf(selectionSource));
}
} // namespace Brenvik
