// The path tool's loading, storing and checking of a level object's painted path: the store's cells into
// the grid (converted from the grid size they were saved with), the open ends of what was loaded, the
// path objects built from the walk of a complete path, and the completeness check the level's validation
// runs without opening the tool.
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainCells.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/EditorTerrain/TerrainGridRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Game/LevelObjectLinks/LevelObjectLink.h"
#include "Game/LevelObjectLinks/LevelObjectRecord.h"
#include "Game/LevelObjectLinks/LevelRegistry.h"
#include "Game/LevelObjectLinks/ObjectNaming.h"
#include "Game/PathEditing/PathCellStore.h"
#include "Game/PathEditing/PathGridEditor.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cmath>
#include <string>
#include <vector>

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

namespace PathGridStorage
{
using CellList = System::Collections::Generic::List<Vector2Int>;
// Points of a path outside the marked region lie this far behind the level.
constexpr float kOutsideZ = 5.9f;
// 0.375 units: the step from a cell's lower-left corner to its centre, and from the centre to any
// of its edges.
constexpr float kHalfCell = PathGridEditor::CellSize / 2;

// The integer part of a stored size; a value that is not a number or lies beyond int gives 0, which the
// conversion refuses like any other width of 0.
int32_t IntegerPart(float value)
{
    // The test is negated so that a NaN, which fails every comparison, is caught as well. The cast
    // below is undefined for values outside int, and 2147483648 is the first float above int's
    // range, so the upper bound is exclusive.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(value);
}

// Reduces a cell difference to a direction: a step of 2 or of 1 gives 1, a step of -1 gives -1.
int32_t Sign(int32_t value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

std::string ObjectName(const Ref<GameObject>& object)
{
    const Ref<System::String> name = object ? object->get_name() : Ref<System::String>();
    return name ? name->ToUtf8() : std::string();
}

void Log(const std::string& text)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(text)));
}
} // namespace PathGridStorage

// Clear runs before the tests, so a null store or an object without a link still ends the previous
// load. Besides reading the store, this changes it: a missing cell list is created, and
// RestoreCells rewrites the list and its grid size.
void PathGridEditor::Load(Ref<PathCellStore> store)
{
    Clear();
    if (!store)
        return;
    Ref<GameObject> owner = store->get_gameObject();
    editedLink = owner->GetComponent<LevelObjectLink>();
    if (!editedLink)
    {
        PathGridStorage::Log("Path grid: \"" + PathGridStorage::ObjectName(owner) +
                             "\" has no level object link; its path is not loaded");
        return;
    }
    // A new empty list gets the present grid size, so RestoreCells has nothing to convert.
    if (!store->cells)
    {
        store->cells = ScriptRuntime::New<Cells>();
        store->gridSize = Vector2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    }
    // The list is shared, not copied: each change to paintedCells is at once a change to the
    // store.
    paintedCells = store->cells;
    editedObject = editedLink->get_gameObject();
    // Gives null for the no-link id, without a registry, for an unknown id and for a record whose
    // component is gone.
    const auto linkedOf = [this](int32_t id) -> Ref<GameObject> {
        if (id == LevelObjectLink::kNoLink || !levelRegistry)
            return {};
        Ref<LevelObjectRecord> record = levelRegistry->Find(id);
        return record && record->component ? record->component->get_gameObject() : Ref<GameObject>();
    };
    firstLinked = linkedOf(editedLink->firstLinkedId);
    secondLinked = linkedOf(editedLink->secondLinkedId);
    // With nothing to link to there is no path to edit. editedObject goes back to null, which
    // makes IsPathComplete return false and Store build nothing.
    if (!firstLinked && !secondLinked)
    {
        editedObject = nullptr;
        return;
    }
    // Two links to one object count as a single link, so no object is handled twice.
    if (firstLinked && secondLinked && firstLinked.Get() == secondLinked.Get())
        secondLinked = nullptr;
    // A lone link moves into the first place. Store and IsPathComplete rely on this: they demand
    // firstLinked and treat secondLinked as optional.
    if (!firstLinked)
    {
        firstLinked = secondLinked;
        secondLinked = nullptr;
    }
    // CreateEndMarkers comes last because it asks for each object's connected cell and tests for
    // object cells, which needs both the painted grid and the footprints.
    RestoreCells(store);
    BuildFootprints();
    CreateEndMarkers();
}

// Compacts the shared list in place while marking the grid. The grid must hold no painted cells
// beforehand, since a cell found already painted is dropped as a repeat. Example: index 205 saved
// with width 100 is column 5, row 2, and becomes 5 + 2 * 368 = 741.
void PathGridEditor::RestoreCells(Ref<PathCellStore> store)
{
    const int32_t width = PathGridStorage::IntegerPart(store->gridSize.x);
    const int32_t height = PathGridStorage::IntegerPart(store->gridSize.y);
    const bool convert = width != kWidth || height != kHeight;
    // Stored cells are level data: an index outside the grid it was stored with or outside this grid, or
    // any index under a width of 0 or less, is dropped; an index listed twice is kept once, so that the
    // painted list and the grid agree.
    int32_t kept = 0;
    const int32_t count = paintedCells->Count();
    const Ref<System::Collections::Generic::List<bool>> painted = grid->get_Cells();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = (*paintedCells)[i];
        int32_t target = index;
        if (convert)
        {
            // Tested before the division, which a width of 0 would break; a negative index would
            // give a negative column.
            if (width <= 0 || index < 0)
                continue;
            const int32_t column = index % width;
            const int32_t row = index / width;
            // The column is below the stored width by the remainder, so only the row is tested
            // against the stored size. A stored height of 0 or less drops every cell here.
            if (row >= height || column >= kWidth || row >= kHeight)
                continue;
            target = column + row * kWidth;
        }
        else if (index < 0 || index >= kCellCount)
            continue;
        if ((*painted)[target])
            continue;
        painted->Set(target, true);
        // kept never runs ahead of i, so this never overwrites an entry still to be read.
        paintedCells->Set(kept++, target);
    }
    if (kept < count)
    {
        // The tail holds entries already moved forward or dropped; left in place, they would bring
        // back what the loop removed.
        paintedCells->RemoveRange(kept, count - kept);
        QuarnEngine::Debug::LogWarning(Ref<System::Object>(System::String::FromUtf8(
            "Path grid: dropped " + std::to_string(count - kept) + " stored cells of \"" +
            PathGridStorage::ObjectName(store->get_gameObject()) + "\" that lie outside the grid or repeat")));
    }
    // The list now uses this grid's width, so the size must change with it. Under the old width of
    // 100, the converted 741 would be read on the next load as column 41, row 7.
    store->gridSize = Vector2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    for (int32_t i = 0; i < paintedCells->Count(); ++i)
    {
        const int32_t index = (*paintedCells)[i];
        const Vector2Int cell = CellOf(index);
        SyncTile(cell.m_X, cell.m_Y, index);
    }
    batch.Dispose();
}

// Reapplies the object areas and blocked cells to the loaded path. Connector cells stay painted
// even when they are blocked.
void PathGridEditor::Revalidate()
{
    for (int32_t slot = 0; slot < 3; ++slot)
        if (const Ref<GameObject> object = ObjectAt(slot))
            ClearObjectArea(object, false);
    if (paintedCells)
    {
        // A copy, because a hash set must not change while it is enumerated and the loop below
        // calls methods that edit the tool's state.
        std::vector<int32_t> blocked;
        for (const int32_t index : *blockedCells)
            blocked.push_back(index);
        for (const int32_t index : blocked)
        {
            if (!IsPainted(index) || IsObjectCell(index))
                continue;
            UnpaintCell(index);
            const Vector2Int cell = CellOf(index);
            SyncTile(cell.m_X, cell.m_Y, index);
            ConsumeMarker(index);
        }
        // Must follow the removals, which can cut the path. A piece still joined to an object
        // stays; one left between two cuts is reached from no object and goes.
        EraseDisconnected();
    }
}

void PathGridEditor::CreateEndMarkers()
{
    // The marks are begun once for all objects, not in CreateBranchEndMarkers, so the walks share
    // one set.
    BeginReached();
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        Vector2Int cell{};
        const Ref<GameObject> object = ObjectAt(slot);
        if (object && GetConnectedCell(object, cell))
            CreateBranchEndMarkers(cell);
    }
}

// Finds the ends by overwriting: the last cell visited at depth 0 ends the main branch, the last
// one at any greater depth ends the side branch. Visiting (4, 2), (5, 2), (6, 2) at depth 0 leaves
// (6, 2) as the main end, and without a fork the side end keeps column -1, which no real cell has.
void PathGridEditor::CreateBranchEndMarkers(Vector2Int cell)
{
    Vector2Int ends[2] = {Vector2Int{-1, 0}, Vector2Int{-1, 0}};
    WalkMarking(m_Reached, cell, [&ends](Vector2Int at, int32_t depth) {
        ends[depth == 0 ? 0 : 1] = at;
        return false;
    });
    // An end on an object's connector cell is joined and gets no marker. Any other end gets a
    // marker without an owner and is listed as open, which is what OpenEndCount later reports to
    // the completeness tests.
    for (const Vector2Int& end : ends)
        if (end.m_X != -1 && !IsObjectCell(CellIndex(end.m_X, end.m_Y)))
            CreateMarker(end.m_X, end.m_Y, CellIndex(end.m_X, end.m_Y), Ref<GameObject>(), true);
}

// Works on the state left by Load, so the store passed in must be the one loaded. Old path objects
// are destroyed in any case; an incomplete path therefore leaves the object with none.
void PathGridEditor::Store(Ref<PathCellStore> store)
{
    if (!store)
        return;
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    Ref<PathGridStorage::CellList> main = ScriptRuntime::New<PathGridStorage::CellList>();
    Ref<PathGridStorage::CellList> side = ScriptRuntime::New<PathGridStorage::CellList>();
    store->DestroyPathChildren();
    Vector2Int start{};
    if (editedObject && paintedCells && GetConnectedCell(editedObject, start))
    {
        // Held by reference, because its count is read after the walk has filled the marks.
        const PathCellMarks& visited = BeginReached();
        bool deepForkLogged = false;
        WalkMarking(m_Reached, start, [&](Vector2Int cell, int32_t depth) {
            if (depth == 0)
            {
                // The path starts one cell behind the connector cell, away from the path.
                if (main->Count() == 1)
                {
                    const Vector2Int first = (*main)[0];
                    // Mirrors the second cell through the first: (10, 4) followed by (11, 4) turns
                    // the first entry into (9, 4). The result may lie outside the grid, which is
                    // harmless because BuildPath uses it only as a position. A path of one cell
                    // keeps its entry.
                    main->Set(0, Vector2Int{2 * first.m_X - cell.m_X, 2 * first.m_Y - cell.m_Y});
                }
                main->Add(cell);
            }
            else if (depth == 1)
            {
                // The side branch begins with the main cell visited just before it, so that its
                // line starts on the main branch and not one cell beside it.
                if (side->Count() == 0 && main->Count() > 0)
                    side->Add((*main)[main->Count() - 1]);
                side->Add(cell);
            }
            else if (!deepForkLogged)
            {
                deepForkLogged = true;
                PathGridStorage::Log("Path grid: a fork " + std::to_string(depth) +
                                     " deep is left out of the built path (main branch " + std::to_string(main->Count()) +
                                     " cells, side branch " + std::to_string(side->Count()) + " cells)");
            }
            return false;
        });
        Vector2Int joined{};
        // Complete means that the walk reached every painted cell, no end is open and each linked
        // object has a connected cell. The cell written to joined is not used.
        const bool complete = visited.Count() == paintedCells->Count() && OpenEndCount() == 0 && firstLinked &&
                              GetConnectedCell(firstLinked, joined) &&
                              (!secondLinked || GetConnectedCell(secondLinked, joined));
        if (complete)
        {
            BuildPath(main);
            BuildPath(side);
        }
    }
    store->RequestRefresh();
    batch.Dispose();
}

// Turns a list of cells into one path object with as few points as its shape needs: one at each
// end, one at each turn, and a pair wherever the path enters or leaves the marked region. A
// straight run of five cells wholly inside gives two points. An empty list, such as the side
// branch of a path without a fork, makes nothing.
void PathGridEditor::BuildPath(Ref<System::Collections::Generic::List<Vector2Int>> cells)
{
    using namespace PathGridStorage;
    if (!cells || cells->Count() == 0 || !editedObject || !pathPrefab || !pathPointPrefab)
        return;
    Ref<TerrainGrid> region;
    if (TerrainGridRegistry::DoesInstanceExist())
        region = TerrainGridRegistry::get_Instance()->Find(System::String::FromUtf8(LevelArea::kTerrainGridName));
    // Without a region every point counts as outside. The values are floored and range-checked as
    // floats before the cast: a plain cast would turn -0.5 into column 0, and a huge value would
    // not fit an int.
    const auto inside = [&region](float x, float y) {
        if (!region)
            return false;
        const Vector2 origin = TerrainCells::get_Origin();
        const float column = std::floor((x - origin.x) / LevelArea::kCellSize);
        const float row = std::floor((y - origin.y) / LevelArea::kCellSize);
        return column >= 0.0f && row >= 0.0f && column < 1.0e6f && row < 1.0e6f &&
               region->IsOccupied(static_cast<int32_t>(column), static_cast<int32_t>(row));
    };
    Ref<QuarnEngine::Transform> parent = editedLink ? editedLink->childrenRoot : Ref<QuarnEngine::Transform>();
    Ref<GameObject> path = Ostrevan::PoolExtensions::InstantiatePrefabNamed(
        pathPrefab, parent, Ostrevan::PoolExtensions::OptionalVector::Of(Vector3{0.0f, 0.0f, 0.0f}), {}, {}, System::String::FromUtf8(PathCellStore::kPathChildName),
        Ostrevan::PoolExtensions::kActivateLikePrefab);
    ObjectNaming::SetName(path, pathPrefab->get_name());
    const Ref<QuarnEngine::Transform> pathTransform = path->get_transform();
    const auto point = [&](float x, float y, bool front) {
        Ref<GameObject> made = Ostrevan::PoolExtensions::InstantiatePrefabNamed(
            pathPointPrefab, pathTransform, {}, {}, {}, Ref<System::String>(), Ostrevan::PoolExtensions::kActivateLikePrefab);
        made->get_transform()->set_position(Vector3{x, y, front ? 0.0f : kOutsideZ});
        ObjectNaming::SetName(made, pathPointPrefab->get_name());
    };
    const int32_t n = cells->Count();
    // Tells whether the path is currently inside the region; it changes only at a crossing.
    bool state = true;
    Vector2Int previous{0, 0};
    Vector2Int direction{0, 0};
    for (int32_t i = 0; i < n; ++i)
    {
        const Vector2Int cell = (*cells)[i];
        // The last cell has no successor and keeps the direction of the step that led to it, which
        // its end point needs. A list of one cell keeps (0, 0) and gives a single point at the
        // centre.
        if (i < n - 1)
        {
            const Vector2Int next = (*cells)[i + 1];
            // Only the sign is taken because the first step of the main branch spans two cells
            // after Store has moved its first entry.
            direction = Vector2Int{Sign(next.m_X - cell.m_X), Sign(next.m_Y - cell.m_Y)};
        }
        const float cx = kOriginX + CellSize * static_cast<float>(cell.m_X) + kHalfCell;
        const float cy = kOriginY + CellSize * static_cast<float>(cell.m_Y) + kHalfCell;
        const bool in = inside(cx, cy);
        if (i == 0)
            state = in;
        else if (in != state)
        {
            // The crossing lies on the edge between the two cells, half a cell back along the step
            // just made. Entering column 20 from the left, the centre is at x = -122.625 and the
            // edge at -123. Both points share that place, first at the old depth and then at the
            // new one, so the change of depth is upright.
            const float ex = cx - static_cast<float>(previous.m_X) * kHalfCell;
            const float ey = cy - static_cast<float>(previous.m_Y) * kHalfCell;
            point(ex, ey, state);
            point(ex, ey, in);
            state = in;
        }
        // Compares the step out of this cell with the step into it.
        const bool turn = direction.m_X != previous.m_X || direction.m_Y != previous.m_Y;
        // The end points are pushed outwards to the cell's edge: a start in column 9 heading right
        // has its centre at -130.875 and its point at -131.25.
        if (i == 0)
            point(cx - static_cast<float>(direction.m_X) * kHalfCell, cy - static_cast<float>(direction.m_Y) * kHalfCell, state);
        else if (i == n - 1)
            point(cx + static_cast<float>(direction.m_X) * kHalfCell, cy + static_cast<float>(direction.m_Y) * kHalfCell, state);
        else if (turn)
            point(cx, cy, state);
        // Set last, since the crossing and turn tests above need the direction of the step into
        // the cell.
        previous = direction;
    }
}

// Guards the callers that go through Load, which would replace the path being painted. Without a
// mode switch nothing is refused.
bool PathGridEditor::RefusesWhileOpen()
{
    if (!modeSwitch || modeSwitch->get_Mode() != EditorToolMode::Paths)
        return false;
    QuarnEngine::Debug::LogError(Ref<System::Object>(
        System::String::FromUtf8("Path grid: a path cannot be checked or rebuilt while the path tool is open")));
    return true;
}

// False also stands for a null store or a refusal, not only for an incomplete path. The checked
// store stays loaded afterwards, and Load may have cleaned its cell list.
bool PathGridEditor::CheckPath(Ref<PathCellStore> store)
{
    if (RefusesWhileOpen() || !store)
        return false;
    suppressVisuals = true;
    Load(store);
    suppressVisuals = false;
    return IsPathComplete();
}

void PathGridEditor::RebuildPath(Ref<PathCellStore> store)
{
    if (RefusesWhileOpen() || !store)
        return;
    // The flag stays set through both calls, but BuildPath does not test it, so the path objects
    // are still made.
    suppressVisuals = true;
    Load(store);
    Store(store);
    suppressVisuals = false;
}

// Stricter than the test in Store: each present object must have exactly one painted connector
// cell, so two entries to the same object fail as well as none. Needs a preceding Load, whose end
// markers supply the open ends.
bool PathGridEditor::IsPathComplete()
{
    if (!editedObject || !firstLinked || !paintedCells)
        return false;
    for (int32_t slot = 0; slot < 3; ++slot)
        if (const Ref<GameObject> object = ObjectAt(slot))
            if (PaintedCellCount(object) != 1)
                return false;
    Vector2Int start{};
    if (!GetConnectedCell(editedObject, start))
        return false;
    const PathCellMarks& visited = BeginReached();
    WalkMarking(m_Reached, start, [](Vector2Int, int32_t) { return false; });
    // Fewer reached than painted cells means a piece lies apart: with 40 painted and 38 reached,
    // the path is refused.
    return visited.Count() == paintedCells->Count() && OpenEndCount() == 0;
}
} // namespace Brenvik
