#pragma once
// CellGridDecorator: covers the inside of the closed PolylineShape on its object with square cells of
// cellSize, fills the cells with tiles of the tile prefab's catalogue sets (each rule names the set for a
// cell value; larger tiles first) and traces the border of the filled cells into outline objects. The
// grid is the outline's world bounds in cells; its values survive rebuilds index by index, so values
// painted by a designer stay where the cells are still inside (0 marks outside, 1 a plain inside cell).
// BuildOnce builds with tiles at start; Build recomputes the grid, and places tiles and outlines again
// only while placeTiles is set. A failure during a build is logged as an error and ends the build.
// Main thread.
#include "Game/PhysicsComponents/CellGrid/CellFillRule.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;

class CellGridDecorator final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CellGridDecorator, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultSetKey = "cells";
    SCRIPT_HIDDEN static constexpr const char* kTileRootName = "Tiles";
    SCRIPT_HIDDEN static constexpr const char* kOutlineRootName = "Outlines";
    SCRIPT_HIDDEN static constexpr const char* kGridSizeError =
        "The cell grid's outline is not a whole number of cells wide and high; the grid is left as it was";
    // A trace that never comes back to its start ends at this many points.
    static constexpr int32_t kMaxOutlinePoints = 500;

    void Ctor();
    void Start() { BuildOnce(); }
    void BuildOnce();
    void Build();

    int32_t GetCell(int32_t row, int32_t column);
    void SetCell(int32_t row, int32_t column, int32_t value);
    bool IsCellInside(int32_t column, int32_t row);
    bool IsInsideOutline(QuarnEngine::Vector2 point);
    bool IsBorderCell(int32_t row, int32_t column);

    Ref<System::Collections::Generic::List<CellFillRule>> rules;
    bool built = false;
    bool alignLargeTiles = true;
    Ref<QuarnEngine::GameObject> tilePrefab;
    Ref<QuarnEngine::GameObject> outlinePrefab;
    float cellSize = 3.0f;
    Ref<PolylineShape> shape;
    Ref<System::Array<int32_t>> cells;
    Ref<System::Collections::Generic::List<int32_t>> borderCells;
    QuarnEngine::Vector2 origin{};
    int32_t columns = 0;
    int32_t rows = 0;
    Ref<QuarnEngine::GameObject> tileRoot;
    Ref<QuarnEngine::GameObject> outlineRoot;
    bool placeTiles = false;

private:
    using Outline = std::vector<QuarnEngine::Vector2>;
    // False after the logged size error: the grid is unchanged.
    SCRIPT_HIDDEN bool ComputeGrid();
    SCRIPT_HIDDEN void ClassifyCells();
    SCRIPT_HIDDEN void FindBorderCells();
    SCRIPT_HIDDEN void TraceOutlines();
    SCRIPT_HIDDEN Outline TraceFrom(int32_t row, int32_t column, std::vector<int32_t>& visited);
    SCRIPT_HIDDEN void SpawnOutline(const Outline& points);
    SCRIPT_HIDDEN void PlaceTiles();
    SCRIPT_HIDDEN void PlaceRule(const CellFillRule& rule);
    SCRIPT_HIDDEN void PlaceTile(int32_t setIndex, QuarnEngine::Vector2 size, int32_t row, int32_t column);
    SCRIPT_HIDDEN bool CellInside(const Outline& outline, int32_t column, int32_t row) const;
    SCRIPT_HIDDEN bool InGrid(int32_t row, int32_t column) const;
    SCRIPT_HIDDEN bool Border(int32_t row, int32_t column);
    SCRIPT_HIDDEN Outline WorldOutline();
    SCRIPT_HIDDEN Ref<QuarnEngine::GameObject> Root(Ref<QuarnEngine::GameObject>& root, const char* name);
};
} // namespace Brenvik
