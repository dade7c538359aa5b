/*
 * A click ends the connection at the selected element, passing an empty reference when no source
 * is set.
 */
#include "Game/EditorControls/Connections/CompleteConnectButton.h"

#include "Game/EditorControls/Connections/ConnectionControlSupport.h"
#include "Game/EditorHandles/ConnectionTool.h"

namespace Brenvik
{
using ConnectionControlSupport::ElementOf;

void CompleteConnectButton::OnClick()
{
    if (connectionTool)
        connectionTool->CompleteConnect(ElementOf(selectionSource));
}
} // namespace Brenvik
