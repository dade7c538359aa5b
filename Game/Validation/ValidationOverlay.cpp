/*
 * Turns points, cells and areas into marker objects and remembers which cells they cover. A point
 * first goes through CellOf, which limits it to the grid of its cell size; AddMarker then spawns
 * the marker and records it in the list of that size. MarkCell reads the list to avoid stacking
 * markers, MarkArea removes entries from it before adding its own, and Clear drops all the lists.
 * PlaceMarker spawns a marker without recording it.
 */
#include "Game/Validation/ValidationOverlay.h"

#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
namespace ValidationOverlayCpp
{
using MarkerList = System::Collections::Generic::List<ValidationOverlay::OverlayMarker>;

// Half-open: min inside, max outside.
bool Contains(const QuarnEngine::RectInt& r, Vector2Int p)
{
    // An area at (2, 1) that is 3 wide and 2 high holds x from 2 to 4 and y from 1 to 2, so (5, 1)
    // is outside. A width or height of zero holds nothing.
    return p.m_X >= r.m_XMin && p.m_Y >= r.m_YMin && p.m_X < r.m_XMin + r.m_Width && p.m_Y < r.m_YMin + r.m_Height;
}
} // namespace ValidationOverlayCpp
using namespace ValidationOverlayCpp;

// Counts whole cells only, as the casts drop the fraction: an area 100 wide would give 33 columns
// at size 3. The size must not be zero.
void ValidationOverlay::OverlayGrid::Ctor(float size)
{
    System::Object::Ctor();
    cellSize = size;
    columns = static_cast<int32_t>((areaMax.x - areaMin.x) / size);
    rows = static_cast<int32_t>((areaMax.y - areaMin.y) / size);
}

void ValidationOverlay::Ctor()
{
    markersBySize = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, MarkerList>>();
    gridsBySize = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, OverlayGrid>>();
    Ostrevan::Singleton<ValidationOverlay>::Ctor();
}

Ref<System::Object> ValidationOverlay::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> ValidationOverlay::Initialize()
{
    // The base initialisation is yielded first, so the level is looked up only after it.
    co_yield Ostrevan::Singleton<ValidationOverlay>::OnInitialize();
    // One pooled instance made (and handed back) before the first run, so the first validation does not
    // stall on it.
    Ref<LevelSource> level = QuarnEngine::Object::FindObjectOfType<LevelSource>();
    if (level && level->IsEditorLevel() && markerPrefab)
        Ostrevan::ObjectPoolController::Destroy(
            Ostrevan::ObjectPoolController::Instantiate(markerPrefab, Ref<QuarnEngine::Transform>()));
}

// Creates a grid at the first use of its size and keeps it; Clear leaves grids alone. The counts
// are not taken again, so a later change of areaMin or areaMax does not reach an existing grid.
// Sizes that truncate to the same hundredth share one grid.
Ref<ValidationOverlay::OverlayGrid> ValidationOverlay::GetGrid(float size)
{
    Ref<OverlayGrid> grid;
    if (!gridsBySize->TryGetValue(KeyOf(size), ScriptRuntime::Out(grid)))
    {
        grid = ScriptRuntime::New<OverlayGrid>(size);
        gridsBySize->Add(KeyOf(size), grid);
    }
    return grid;
}

// Hands out the stored list itself, so what callers add or remove is what later calls for that
// size see.
Ref<MarkerList> ValidationOverlay::GetMarkers(float size)
{
    Ref<MarkerList> list;
    if (!markersBySize->TryGetValue(KeyOf(size), ScriptRuntime::Out(list)))
    {
        list = ScriptRuntime::New<MarkerList>();
        markersBySize->Add(KeyOf(size), list);
    }
    return list;
}

// The limits are applied before the cast, so a far-off point cannot overflow the integer. As the
// value is then not negative, truncation rounds down: 2.7 cells from the edge is cell 2.
Vector2Int ValidationOverlay::CellOf(Vector2 point, float size)
{
    Ref<OverlayGrid> grid = GetGrid(size);
    const float vx = (point.x - areaMin.x) / size;
    const float vy = (point.y - areaMin.y) / size;
    // fmax and fmin, not clamp: a point that is not a number lands on the first cell.
    return Vector2Int{static_cast<int32_t>(std::fmin(std::fmax(vx, 0.0f), static_cast<float>(grid->columns - 1))),
                      static_cast<int32_t>(std::fmin(std::fmax(vy, 0.0f), static_cast<float>(grid->rows - 1)))};
}

QuarnEngine::Vector3 ValidationOverlay::CellToWorld(Vector2Int cell, float size)
{
    return QuarnEngine::Vector3{areaMin.x + cell.m_X * size, areaMin.y + cell.m_Y * size, 0.0f};
}

// The position is the lower-left corner of the first cell and the scale is the span in world
// units. First cell (2, 1) with span (3, 2) at size 3 lies 6 and 3 from areaMin and is scaled to 9
// by 6. The list must be the one for this size, or MarkCell will not find the marker.
void ValidationOverlay::AddMarker(MarkerList& list, Vector2Int first, Vector2Int span, float size)
{
    Ref<OverlayMarker> marker = ScriptRuntime::New<OverlayMarker>();
    marker->area = QuarnEngine::RectInt{first.m_X, first.m_Y, span.m_X, span.m_Y};
    marker->size = size;
    marker->instance = Ostrevan::ObjectPoolController::Instantiate(markerPrefab, markerParent);
    Ref<QuarnEngine::Transform> transform = marker->instance->get_transform();
    transform->set_position(CellToWorld(first, size));
    transform->set_localScale(QuarnEngine::Vector3{span.m_X * size, span.m_Y * size, 1.0f});
    list.Add(marker);
}

// Wide markers made by MarkArea count as cover too, but markers of another size do not. The cell
// is taken as given, without limiting it to the grid.
void ValidationOverlay::MarkCell(Vector2Int cell, float size)
{
    Ref<MarkerList> list = GetMarkers(size);
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Contains((*list)[i]->area, cell))
            return;
    AddMarker(*list, cell, Vector2Int{1, 1}, size);
}

void ValidationOverlay::MarkCells(Ref<System::Collections::Generic::List<Vector2Int>> cellList, float size)
{
    for (int32_t i = 0; i < cellList->Count(); ++i)
        MarkCell((*cellList)[i], size);
}

void ValidationOverlay::MarkPoints(Ref<System::Collections::Generic::List<Vector2>> points, float size)
{
    for (int32_t i = 0; i < points->Count(); ++i)
        MarkPoint(size, (*points)[i]);
}

// Expects from to be the lower-left corner and to the upper-right one, since the span is their
// difference plus one: cells 2 to 4 give a span of 3.
void ValidationOverlay::MarkArea(float size, Vector2 from, Vector2 to)
{
    const Vector2Int a = CellOf(from, size);
    const Vector2Int b = CellOf(to, size);
    const QuarnEngine::RectInt r{a.m_X, a.m_Y, b.m_X - a.m_X, b.m_Y - a.m_Y};
    Ref<MarkerList> list = GetMarkers(size);
    for (int32_t i = 0; i < list->Count();)
    {
        Ref<OverlayMarker> marker = (*list)[i];
        const QuarnEngine::RectInt& m = marker->area;
        const Vector2Int min{m.m_XMin, m.m_YMin};
        const Vector2Int max{m.m_XMin + m.m_Width, m.m_YMin + m.m_Height};
        if (Contains(r, min) && Contains(r, max))
        {
            Ostrevan::ObjectPoolController::Destroy(marker->instance);
            // The next marker moves into this index, so i advances only when nothing is removed.
            list->RemoveAt(i);
        }
        else
            ++i;
    }
    AddMarker(*list, a, Vector2Int{b.m_X - a.m_X + 1, b.m_Y - a.m_Y + 1}, size);
}

// The pivot is the lower-left corner, hence the shift by half the size: centre (10, 4) with 6 by 2
// is placed at (7, 3). The marker is a child of markerParent, which is how Clear reaches it.
void ValidationOverlay::PlaceMarker(float x, float y, float width, float height)
{
    Ref<QuarnEngine::GameObject> made = Ostrevan::ObjectPoolController::Instantiate(markerPrefab, markerParent);
    made->get_transform()->set_position(QuarnEngine::Vector3{x - width / 2.0f, y - height / 2.0f, 0.0f});
    made->get_transform()->set_localScale(QuarnEngine::Vector3{width, height, 1.0f});
}

void ValidationOverlay::Clear()
{
    if (markerParent)
        Ostrevan::PoolExtensions::DestroyChildren(markerParent);
    // The records must go with the objects; a leftover area would make MarkCell skip a cell that
    // no longer shows a marker.
    markersBySize->Clear();
}
} // namespace Brenvik
