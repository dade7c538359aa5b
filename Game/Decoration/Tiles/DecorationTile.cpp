/*
 * Gives a tile's size in absolute values and finds the tile an entry object stands for.
 */
#include "Game/Decoration/Tiles/DecorationTile.h"

#include "Game/Decoration/Tiles/DecorationTileLink.h"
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
    // The object's own tile wins over a link.
    if (Ref<DecorationTile> tile = entry->GetComponent<DecorationTile>())
        return tile;
    Ref<DecorationTileLink> link = entry->GetComponent<DecorationTileLink>();
    // Follows one link only; a link on the target is not followed further.
    return link && link->target ? link->target->GetComponent<DecorationTile>() : Ref<DecorationTile>();
}
} // namespace Brenvik
