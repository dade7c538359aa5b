#pragma once
// The cell store of one terrain grid: width times height cells, row-major (index = column + row * width),
// each with its terrain type (0 empty) and the decoration piece anchored there (null for the other cells
// of a piece's footprint). The indexer refuses a cell outside the grid with one error: reading gives an
// empty cell, writing changes nothing. Main thread.
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

struct TerrainCell
{
    SCRIPT_STRUCT(TerrainCell)
    Ref<QuarnEngine::GameObject> instance;
    int32_t type;
};

class TerrainCells final : public System::Object
{
    SCRIPT_CLASS(TerrainCells, System::Object)

public:
    void Ctor(int32_t columns, int32_t rows);

    // The world position of cell (0, 0)'s lower-left corner: the level area's.
    static Vector2 get_Origin();
    int32_t get_Width() { return width; }
    void set_Width(int32_t value) { width = value; }
    int32_t get_Height() { return width > 0 ? cells->Length() / width : 0; }
    Vector2 get_Size() { return Vector2{static_cast<float>(width), static_cast<float>(get_Height())}; }
    bool Contains(int32_t column, int32_t row) { return column >= 0 && row >= 0 && column < width && row < get_Height(); }
    TerrainCell get_Item(int32_t column, int32_t row);
    void set_Item(int32_t column, int32_t row, TerrainCell value);
    // The type alone, for the grid's hot loops; callers keep the cell inside.
    SCRIPT_HIDDEN int32_t TypeAt(int32_t column, int32_t row) { return (*cells)[column + row * width].type; }

    Ref<System::Array<TerrainCell>> cells;
    QuarnEngine::Bounds occupiedBounds{};
    int32_t width = 0;

private:
    SCRIPT_HIDDEN bool Refuses(int32_t column, int32_t row, const char* access);
};
} // namespace Brenvik
