/*
 * The editing flag pairs the two calls, so each records the ends only when it really opens or
 * closes an edit.
 */
#include "Game/SceneComponents/TwoPointConnector.h"

#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void TwoPointConnector::BeginEdit()
{
    if (editing)
        return;
    editing = true;
    RecordEnds();
}

void TwoPointConnector::EndEdit()
{
    if (!editing)
        return;
    editing = false;
    RecordEnds();
}

void TwoPointConnector::RecordEnds()
{
    // A missing end keeps its last recorded position.
    if (endA)
        lastA = endA->get_transform()->get_position();
    if (endB)
        lastB = endB->get_transform()->get_position();
}
} // namespace Brenvik
