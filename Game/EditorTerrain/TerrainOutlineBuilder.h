#pragma once
// TerrainOutlineBuilder: traces the occupied cells of a terrain grid into closed axis-parallel polygons in
// cell units (grid vertex (column, row) is the point (column, row)), one per boundary: outer boundaries
// and islands in the order of the cells, holes (insideOther) with their point order reversed. Cells that
// touch only at a corner keep their own corners, so they trace apart or through the shared vertex twice.
// Two steps: CollectCorners after the cells changed, Trace when the shapes are rebuilt. Partners are found
// through an index by corner id, so tracing is linear in the corners after their sort. Main thread.
#include "Game/EditorTerrain/TerrainOutline.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class TerrainCells;

struct OutlineCorner
{
    SCRIPT_STRUCT(OutlineCorner)
    int32_t id;
    Vector2 position;
    // The second of two corners at one vertex (two cells touching there diagonally).
    bool second;
};

class TerrainOutlineBuilder final : public System::Object
{
    SCRIPT_CLASS(TerrainOutlineBuilder, System::Object)

public:
    void Ctor(Ref<TerrainCells> cells);

    void CollectCorners();
    void Trace();

    // For the benchmark's peer: partners found by scanning the sorted lists, as a plain reading would.
    SCRIPT_HIDDEN void UseLinearPartnerSearch(bool linear) { m_LinearSearch = linear; }

    Ref<TerrainCells> grid;
    Ref<System::Collections::Generic::List<OutlineCorner>> corners;
    Ref<System::Collections::Generic::List<TerrainOutline>> outlines;
    Ref<System::Collections::Generic::Dictionary<int32_t, System::Collections::Generic::List<int32_t>>> holesByOutline;
    Ref<System::Array<int32_t>> rowOwner;

private:
    SCRIPT_HIDDEN int32_t ToggleRows(int32_t value, float y0, float y1);
    SCRIPT_HIDDEN Ref<TerrainOutline> TraceOutline(size_t start);
    SCRIPT_HIDDEN size_t RowIndexOf(int32_t id) const;
    SCRIPT_HIDDEN size_t ColumnIndexOf(int32_t id) const;

    // The corners sorted by column and by row, and each corner's place in both by id.
    SCRIPT_HIDDEN std::vector<OutlineCorner> m_ByColumn;
    SCRIPT_HIDDEN std::vector<OutlineCorner> m_ByRow;
    SCRIPT_HIDDEN std::vector<uint32_t> m_ColumnIndexOfId;
    SCRIPT_HIDDEN std::vector<uint32_t> m_RowIndexOfId;
    // Vertical edge (column, lower row, upper row) -> the owner value of its outline.
    SCRIPT_HIDDEN std::unordered_map<uint64_t, int32_t> m_Edges;
    SCRIPT_HIDDEN bool m_LinearSearch = false;
};
} // namespace Brenvik
