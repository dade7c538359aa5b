/*
 * Reverses one recorded link change through the controller's editing object: a removed link is
 * created again from the stored points, type, mode and tag, and a created one is removed by its
 * end points.
 */
#include "Game/Bridge/Undo/UndoRecord.h"

#include "Game/Bridge/BridgeController.h"

namespace Brenvik
{
using QuarnEngine::Vector2;

void UndoRecord::Revert()
{
    if (!controller)
        return;
    const Vector2 start{startX, startY};
    const Vector2 end{endX, endY};
    // A kind other than these two, such as the default 0, changes nothing.
    if (kind == kLinkRemoved)
        controller->Editing().CreateLink({.type = linkType,
                                          .segmentMode = segmentMode,
                                          .pointA = start,
                                          .pointB = end,
                                          .takeMode = true,
                                          .tagValue = tagValue,
                                          .tagExtra = tagExtra});
    else if (kind == kLinkCreated)
        controller->Editing().RemoveLinkBetween(false, start, end);
}
} // namespace Brenvik
