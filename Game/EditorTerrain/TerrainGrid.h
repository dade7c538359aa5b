#pragma once
// TerrainGrid: one layer of terrain over the level area, 92 x 52 cells of 3 units. It keeps three things in
// step with its cells: the decoration pieces over painted cells (pooled prefab instances whose footprints
// fill runs of one type, largest first), the terrain shapes over the occupied region's outlines (one per
// outline, rebuilt as a whole), and the occupied cells' bounds, announced through NotifyChanged when they
// move. The brush writes types and then refills the changed rectangle; object tools ask whether the cells
// at a point are solid. Registered by its name while enabled. Main thread.
#include "Game/EditorTerrain/TerrainCells.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>
#include <unordered_set>

namespace Brenvik
{
class TerrainOutlineBuilder;
class PaletteSpriteSelector;

struct TerrainFillRule
{
    SCRIPT_STRUCT(TerrainFillRule)
    int32_t type;
    Ref<System::String> groupName;
};

class TerrainGrid final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TerrainGrid, Ostrevan::ExtendedBehaviour)

public:
    // The group of the one default rule; the first rule never fills, so a grid needs a second.
    SCRIPT_HIDDEN static constexpr const char* kDefaultGroupName = "Solid";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();

    // Reads the cells from the pieces under the piece container, then the bounds.
    void BuildFromChildren();
    // Rebuilds the pieces of the cell rectangle (clipped to the grid), then every shape.
    void RefillRegion(int32_t column, int32_t row, int32_t columns, int32_t rows);
    void RecomputeBounds();
    void RebuildShapes();
    QuarnEngine::Vector2Int WorldToCell(float x, float y);
    // The cells a point touches (four on a grid vertex, two on a line, else one), clamped into the grid:
    // true when all are occupied. The list is cleared and holds the cells examined.
    bool AreCellsAtPointOccupied(Ref<System::Collections::Generic::List<QuarnEngine::Vector2Int>> examined, float x,
                                 float y);
    bool IsOccupied(int32_t column, int32_t row);
    bool IsOccupied(QuarnEngine::Vector2Int cell) { return IsOccupied(cell.m_X, cell.m_Y); }
    int32_t GetCellType(int32_t column, int32_t row);
    int32_t GetCellType(QuarnEngine::Vector2Int cell) { return GetCellType(cell.m_X, cell.m_Y); }
    void DrawCellGizmo(int32_t column, int32_t row, QuarnEngine::Color colour, float duration);

    Ref<System::Collections::Generic::List<TerrainFillRule>> fillRules;
    Ref<System::String> gridName;
    bool alignMultiCellPieces = true;
    Ref<QuarnEngine::GameObject> piecePrefab;
    Ref<QuarnEngine::GameObject> shapePrefab;
    bool buildShapes = true;
    Ref<TerrainCells> cells;
    Ref<QuarnEngine::Transform> pieceContainer;
    Ref<QuarnEngine::Transform> shapeContainer;
    Ref<TerrainOutlineBuilder> outlineBuilder;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void PrewarmPiecePool();
    SCRIPT_HIDDEN void FillRegionWithPieces(const TerrainFillRule& rule, int32_t c0, int32_t r0, int32_t w, int32_t h);
    SCRIPT_HIDDEN bool CanPlacePiece(int32_t c, int32_t r, int32_t pw, int32_t ph, int32_t type);
    SCRIPT_HIDDEN void MarkCellsUsed(int32_t c, int32_t r, int32_t pw, int32_t ph);
    SCRIPT_HIDDEN Ref<PaletteSpriteSelector> Catalogue();

    // The cell indices covered during one fill pass.
    SCRIPT_HIDDEN std::unordered_set<int32_t> usedCells;
};
} // namespace Brenvik
