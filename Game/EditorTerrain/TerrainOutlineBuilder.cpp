/*
 * Turns occupied cells into closed polygons by pairing corners. CollectCorners numbers the
 * vertices where a boundary turns; Trace sorts them by column and by row, so that places 2i and 2i
 * + 1 hold the two ends of one edge. It then sweeps the vertical edges from left to right, and an
 * edge not seen before starts an outline, which TraceOutline walks by switching between the two
 * orders. rowOwner records per row which outline the sweep is inside, and that tells holes from
 * outer boundaries.
 */
#include "Game/EditorTerrain/TerrainOutlineBuilder.h"

#include "Game/EditorTerrain/TerrainCells.h"
#include "Game/EditorTerrain/TerrainOutline.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <algorithm>

namespace Brenvik
{
namespace TerrainOutlineBuilderCpp
{
using Points = System::Collections::Generic::List<Vector2>;
using IntList = System::Collections::Generic::List<int32_t>;

// Grid vertices are whole numbers well inside 16 bits, so an edge packs into one key.
uint64_t EdgeKey(Vector2 lower, Vector2 upper)
{
    // The 16-bit cast keeps a part out of its neighbours' bits; upper.x is left out because both
    // ends share a column.
    const auto part = [](float v) { return static_cast<uint64_t>(static_cast<uint16_t>(static_cast<int32_t>(v))); };
    return part(lower.x) << 32 | part(lower.y) << 16 | part(upper.y);
}
} // namespace TerrainOutlineBuilderCpp
using namespace TerrainOutlineBuilderCpp;

void TerrainOutlineBuilder::Ctor(Ref<TerrainCells> cells)
{
    System::Object::Ctor();
    grid = cells;
    corners = ScriptRuntime::New<System::Collections::Generic::List<OutlineCorner>>();
    outlines = ScriptRuntime::New<System::Collections::Generic::List<TerrainOutline>>();
    holesByOutline = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, IntList>>();
}

void TerrainOutlineBuilder::CollectCorners()
{
    corners->Clear();
    int32_t next = 0;
    const int32_t width = grid->get_Width();
    const int32_t height = grid->get_Height();
    // Cells beyond the grid count as empty, so a region at the border closes there, on the
    // vertices at 0, width and height.
    const auto occupied = [&](int32_t c, int32_t r) { return grid->Contains(c, r) && grid->TypeAt(c, r) != 0; };
    for (int32_t y = 0; y <= height; ++y)
        for (int32_t x = 0; x <= width; ++x)
        {
            const bool ll = occupied(x - 1, y - 1);
            const bool lr = occupied(x, y - 1);
            const bool ul = occupied(x - 1, y);
            const bool ur = occupied(x, y);
            const Vector2 vertex{static_cast<float>(x), static_cast<float>(y)};
            // The first corner joins the left and lower edges, the second the right and upper
            // ones, so each cell keeps its own. Id order settles the pairing by row, the flag the
            // pairing by column.
            if (ll && ur && !lr && !ul)
            {
                corners->Add(OutlineCorner{next, vertex, false});
                corners->Add(OutlineCorner{next + 1, vertex, true});
                next += 2;
                continue;
            }
            // The corner on the left edge now belongs to the upper cell, so it is added first yet
            // flagged second: by row it pairs leftwards, by column upwards.
            if (lr && ul && !ll && !ur)
            {
                corners->Add(OutlineCorner{next, vertex, true});
                corners->Add(OutlineCorner{next + 1, vertex, false});
                next += 2;
                continue;
            }
            // One or three occupied cells make a turn; two side by side are a straight edge, none
            // or four no boundary.
            const int count = ll + lr + ul + ur;
            if (count == 1 || count == 3)
                corners->Add(OutlineCorner{next++, vertex, false});
        }
}

// Flips rows y0 to y1 - 1 between outside (-1) and the given owner, and returns the last owner
// cleared, or -1 if none was. An edge from y = 1 to 3 flips rows 1 and 2.
int32_t TerrainOutlineBuilder::ToggleRows(int32_t value, float y0, float y1)
{
    int32_t last = -1;
    const int32_t rows = rowOwner->Length();
    for (int32_t row = static_cast<int32_t>(y0); row <= static_cast<int32_t>(y1) - 1; ++row)
    {
        if (row < 0 || row >= rows)
            continue;
        int32_t& entry = (*rowOwner)[row];
        if (entry == -1)
            entry = value;
        else
        {
            last = entry;
            entry = -1;
        }
    }
    return last;
}

size_t TerrainOutlineBuilder::RowIndexOf(int32_t id) const
{
    if (!m_LinearSearch)
        return m_RowIndexOfId[static_cast<size_t>(id)];
    // An id not found gives place 0, like an unset entry of the index tables.
    for (size_t i = 0; i < m_ByRow.size(); ++i)
        if (m_ByRow[i].id == id)
            return i;
    return 0;
}

size_t TerrainOutlineBuilder::ColumnIndexOf(int32_t id) const
{
    if (!m_LinearSearch)
        return m_ColumnIndexOfId[static_cast<size_t>(id)];
    for (size_t i = 0; i < m_ByColumn.size(); ++i)
        if (m_ByColumn[i].id == id)
            return i;
    return 0;
}

// Goes up the edge at start, then alternates row and column partners, so points 0 and 1, 2 and 3
// and so on are vertical edges, which Trace relies on. A lone cell at the origin gives (0,0),
// (0,1), (1,1), (1,0).
Ref<TerrainOutline> TerrainOutlineBuilder::TraceOutline(size_t start)
{
    Ref<TerrainOutline> outline = ScriptRuntime::New<TerrainOutline>();
    Points& points = *outline->points;
    const int32_t startId = m_ByColumn[start].id;
    points.Add(m_ByColumn[start].position);
    points.Add(m_ByColumn[start + 1].position);
    OutlineCorner current = m_ByColumn[start + 1];
    // Every corner belongs to one horizontal and one vertical edge, so the walk closes within the corner
    // count; the bound only guards against corners that no grid could have produced.
    for (size_t steps = 0; steps <= m_ByColumn.size(); ++steps)
    {
        // Flipping the lowest bit swaps the two ends of an edge, place 4 with 5 for example; this
        // needs an even number of corners in each row and column.
        const OutlineCorner across = m_ByRow[RowIndexOf(current.id) ^ 1u];
        if (across.id == startId)
            break;
        points.Add(across.position);
        current = m_ByColumn[ColumnIndexOf(across.id) ^ 1u];
        points.Add(current.position);
    }
    return outline;
}

void TerrainOutlineBuilder::Trace()
{
    outlines->Clear();
    holesByOutline->Clear();
    const int32_t height = grid->get_Height();
    if (!rowOwner)
        rowOwner = System::Array<int32_t>::New(height);
    for (int32_t i = 0; i < rowOwner->Length(); ++i)
        (*rowOwner)[i] = -1;
    m_Edges.clear();

    const size_t count = static_cast<size_t>(corners->Count());
    m_ByColumn.assign(count, OutlineCorner{});
    for (size_t i = 0; i < count; ++i)
        m_ByColumn[i] = (*corners)[static_cast<int32_t>(i)];
    // Copied before the column sort, so corners sharing a vertex are still in collected order; the
    // stable row sort, which compares them as equal, keeps it.
    m_ByRow = m_ByColumn;
    std::stable_sort(m_ByColumn.begin(), m_ByColumn.end(), [](const OutlineCorner& a, const OutlineCorner& b) {
        if (a.position.x != b.position.x)
            return a.position.x < b.position.x;
        if (a.position.y != b.position.y)
            return a.position.y < b.position.y;
        return !a.second && b.second;
    });
    std::stable_sort(m_ByRow.begin(), m_ByRow.end(), [](const OutlineCorner& a, const OutlineCorner& b) {
        if (a.position.y != b.position.y)
            return a.position.y < b.position.y;
        return a.position.x < b.position.x;
    });
    // Ids run 0..count-1 when the corners were collected here; other ids are placed through their range.
    int32_t maxId = -1;
    for (const OutlineCorner& c : m_ByColumn)
        maxId = std::max(maxId, c.id);
    m_ColumnIndexOfId.assign(static_cast<size_t>(maxId + 1), 0);
    m_RowIndexOfId.assign(static_cast<size_t>(maxId + 1), 0);
    for (size_t i = 0; i < count; ++i)
    {
        if (m_ByColumn[i].id >= 0)
            m_ColumnIndexOfId[static_cast<size_t>(m_ByColumn[i].id)] = static_cast<uint32_t>(i);
        if (m_ByRow[i].id >= 0)
            m_RowIndexOfId[static_cast<size_t>(m_ByRow[i].id)] = static_cast<uint32_t>(i);
    }

    for (size_t k = 0; k + 1 < count; k += 2)
    {
        const Vector2 a = m_ByColumn[k].position;
        const Vector2 b = m_ByColumn[k + 1].position;
        // An edge of an outline already walked just flips its rows: an outer boundary's right side
        // clears them, a hole's right side gives them back to the surrounding outline.
        if (auto known = m_Edges.find(EdgeKey(a, b)); known != m_Edges.end())
        {
            ToggleRows(known->second, a.y, b.y);
            continue;
        }
        const int32_t n = outlines->Count();
        // In a 3 x 3 block with an empty middle, the edge at x = 0 gives rows 0 to 2 to outline 0.
        // The edge at x = 1 clears row 1 and returns 0, so outline 1 is a hole of 0. An island
        // within a hole would get -1 and count as outer.
        const int32_t r = ToggleRows(n, a.y, b.y);
        Ref<TerrainOutline> outline = TraceOutline(k);
        outline->insideOther = r >= 0;
        outlines->Add(outline);
        int32_t owner = n;
        if (r < 0)
            holesByOutline->Add(n, ScriptRuntime::New<IntList>());
        else
        {
            owner = r;
            Ref<IntList> holes;
            if (!holesByOutline->TryGetValue(r, ScriptRuntime::Out(holes)))
            {
                holes = ScriptRuntime::New<IntList>();
                holesByOutline->Add(r, holes);
            }
            holes->Add(n);
        }
        const Points& points = *outline->points;
        for (int32_t i = 0; i + 1 < points.Count(); i += 2)
        {
            const Vector2 p = points[i];
            const Vector2 q = points[i + 1];
            // The walk goes down some edges, but the lookup puts the lower end first, so the ends
            // are ordered here.
            m_Edges.emplace(p.y <= q.y ? EdgeKey(p, q) : EdgeKey(q, p), owner);
        }
    }

    for (auto& entry : *holesByOutline)
    {
        const Ref<IntList>& holes = entry.get_Value();
        for (int32_t i = 0; i < holes->Count(); ++i)
        {
            Points& points = *(*outlines)[(*holes)[i]]->points;
            // The hole at cell (1,1), walked as (1,1), (1,2), (2,2), (2,1), becomes (2,1), (2,2),
            // (1,2), (1,1) and so turns the opposite way to an outer boundary.
            for (int32_t lo = 0, hi = points.Count() - 1; lo < hi; ++lo, --hi)
            {
                const Vector2 swapped = points[lo];
                points[lo] = points[hi];
                points[hi] = swapped;
            }
        }
    }
}
} // namespace Brenvik
