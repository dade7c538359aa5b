/*
 * Creates the empty group and item lists and reads a prefab's size in cells from its footprint
 * component.
 */
#include "Game/LevelPresentation/TerrainPiece.h"


#include <cmath>

namespace Brenvik
{
void TerrainPieceGroup::Ctor()
{
    System::Object::Ctor();
    items = ScriptRuntime::New<System::Collections::Generic::List<TerrainPieceItem>>();
}

Vector2 PieceFootprint::get_Size()
{
    return Vector2{std::fabs(width), std::fabs(height)};
}

void TerrainPiece::Ctor()
{
    groups = ScriptRuntime::New<System::Collections::Generic::List<TerrainPieceGroup>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Vector2 TerrainPiece::FootprintOf(Ref<QuarnEngine::GameObject> prefab)
{
    if (!prefab)
        return Vector2{0.0f, 0.0f};
    // A single step, not a chain: a redirect on the target itself is not followed.
    if (Ref<PieceRedirect> redirect = prefab->GetComponent<PieceRedirect>(); redirect && redirect->target)
        prefab = redirect->target;
    // A prefab without a footprint answers like a null one, so a caller cannot tell them apart.
    Ref<PieceFootprint> footprint = prefab->GetComponentInChildren<PieceFootprint>(true);
    return footprint ? footprint->get_Size() : Vector2{0.0f, 0.0f};
}
} // namespace Brenvik
