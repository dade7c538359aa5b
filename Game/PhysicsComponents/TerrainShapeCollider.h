#pragma once
// The terrain shapes' colliders: a terrain shape (below this area) hands its polygon to the chain collider
// on its object, made there when missing (with a static body when none is on the object or above it),
// looped when the polygon is closed. Installed once when the game
// module registers. Main thread.
namespace Brenvik
{
void InstallTerrainShapeCollider();
} // namespace Brenvik
