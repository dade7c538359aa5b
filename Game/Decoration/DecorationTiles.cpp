/*
 * Finds the tile behind a catalogue entry, reads its size without the sign, and feeds a traced
 * outline to a line renderer. Rebuild acts just on a set dirty flag, so a change to the points
 * shows after the flag is set and Rebuild is called.
 */
#include "Game/Decoration/DecorationTiles.h"

#include "ScriptAPI/Core/LineRenderer.h"

#include <cmath>

namespace Brenvik
{
QuarnEngine::Vector2 DecorationTile::GetCellSize()
{
    return {std::fabs(size.x), std::fabs(size.y)};
}

Ref<DecorationTile> DecorationTile::OfEntry(Ref<QuarnEngine::GameObject> entry)
{
    if (!entry)
        return {};
    if (Ref<DecorationTile> tile = entry->GetComponent<DecorationTile>())
        return tile;
    Ref<DecorationTileLink> link = entry->GetComponent<DecorationTileLink>();
    // The link is followed one step: a link on the target itself is not looked at.
    return link && link->target ? link->target->GetComponent<DecorationTile>() : Ref<DecorationTile>();
}

void OutlineShape::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    points = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Vector2>>();
}

void OutlineShape::Rebuild()
{
    if (!dirty)
        return;
    // Cleared before the checks, so an outline without a renderer or points waits for the next
    // dirty mark.
    dirty = false;
    Ref<QuarnEngine::LineRenderer> line = GetComponent<QuarnEngine::LineRenderer>();
    if (!line || !points || points->Count() == 0)
        return;
    const int32_t count = points->Count();
    line->set_positionCount(count + 1);
    // The index runs one past the end and wraps: 3 points give positions 0, 1, 2, 0.
    for (int32_t i = 0; i <= count; ++i)
    {
        const QuarnEngine::Vector2 p = (*points)[i % count];
        line->SetPosition(i, {p.x, p.y, 0.0f});
    }
}
} // namespace Brenvik
