/*
 * Stores a grid in one flat array and guards access by column and row. Reads and writes through
 * the indexer first pass Refuses, which logs the failed access, and the height is derived from the
 * array's length and the width.
 */
#include "Game/EditorTerrain/TerrainCells.h"

#include "Game/EditorTerrain/LevelArea.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
void TerrainCells::Ctor(int32_t columns, int32_t rows)
{
    System::Object::Ctor();
    // Negative sizes count as zero, which leaves a grid that contains no cell.
    width = columns > 0 ? columns : 0;
    cells = System::Array<TerrainCell>::New(width * (rows > 0 ? rows : 0));
}

Vector2 TerrainCells::get_Origin()
{
    return Vector2{LevelArea::kMinX, LevelArea::kMinY};
}

bool TerrainCells::Refuses(int32_t column, int32_t row, const char* access)
{
    if (Contains(column, row))
        return false;
    QuarnEngine::Debug::LogError(System::String::FromUtf8(std::string("Terrain cells: cannot ") + access + " cell (" +
                                                          std::to_string(column) + ", " + std::to_string(row) +
                                                          "), outside the " + std::to_string(width) + " x " +
                                                          std::to_string(get_Height()) + " grid"));
    return true;
}

TerrainCell TerrainCells::get_Item(int32_t column, int32_t row)
{
    if (Refuses(column, row, "read"))
        return TerrainCell{};
    // In a grid 92 wide, cell (3, 2) is element 3 + 2 * 92 = 187.
    return (*cells)[column + row * width];
}

void TerrainCells::set_Item(int32_t column, int32_t row, TerrainCell value)
{
    if (!Refuses(column, row, "write"))
        (*cells)[column + row * width] = value;
}
} // namespace Brenvik
