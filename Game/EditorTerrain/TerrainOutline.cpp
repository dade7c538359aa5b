/*
 * Gives each outline its own empty point list for a tracer to append to.
 */
#include "Game/EditorTerrain/TerrainOutline.h"

#include "Game/EditorTerrain/TerrainCells.h"

namespace Brenvik
{
void TerrainOutline::Ctor()
{
    System::Object::Ctor();
    points = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
}
} // namespace Brenvik
