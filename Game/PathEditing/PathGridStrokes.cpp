// The painting strokes of PathGridEditor: the per-frame pointer step, stroke begin, cancel and commit, and
// the connection rules that keep the painted cells one chain from object to object.
#include "Game/PathEditing/PathGridEditor.h"

#include "Game/Camera/GameCamera.h"
#include "Game/Input/UiHitTester.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"

#include <cstdlib>

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

namespace PathGridStrokes
{
// Two cells match only when both coordinates are equal; OrderStrokeCells uses this to find the
// start of a stroke, and PaintLine to detect a stroke with no direction.
bool SameCell(Vector2Int a, Vector2Int b)
{
    return a.m_X == b.m_X && a.m_Y == b.m_Y;
}
Vector2Int Offset(Vector2Int a, Vector2Int d, int32_t sign)
{
    return Vector2Int{a.m_X + sign * d.m_X, a.m_Y + sign * d.m_Y};
}
} // namespace PathGridStrokes

// Runs the stroke state machine, but only while the level is stopped and the editor is in Paths
// mode. A press may begin a stroke, each dragged frame moves the pointer, and the release commits.
// Since the position is updated before the buttons are looked at, the release frame also reports
// its final position.
void PathGridEditor::LateUpdate()
{
    if (!broadcaster || broadcaster->get_State() != LevelState::kStopped || !modeSwitch ||
        modeSwitch->get_Mode() != EditorToolMode::Paths)
        return;
    // The projection is built once and captures this, reading pointerProjector on each call, so a
    // projector assigned later is picked up without rebuilding.
    if (!m_Project)
        m_Project = Projection::FromLambda([this](float x, float y) { return pointerProjector->ScreenToWorld(x, y); });
    const Vector3 mouse = QuarnEngine::Input::get_mousePosition();
    const Vector2 p = SnapPointer(m_Project, mouse.x, mouse.y);
    if (isDragging)
    {
        pointerPosition = p;
        NotifyChanged();
    }
    if (QuarnEngine::Input::GetMouseButtonDown(0) && !isDragging)
    {
        pointerPosition = p;
        NotifyChanged();
        // A press over the interface still moves pointerPosition and notifies, but begins no
        // stroke.
        if (!uiHitTester || !uiHitTester->IsOverUi(mouse.x, mouse.y))
            BeginStroke(p.x, p.y);
    }
    else if (QuarnEngine::Input::GetMouseButtonUp(0) && isDragging)
    {
        if (CommitStroke(p.x, p.y))
            NotifyChanged();
    }
}

// An erase stroke may begin on any cell, while a draw stroke needs a marker there and consumes it.
// CancelStroke puts that marker back; CommitStroke decides afresh where markers belong.
void PathGridEditor::BeginStroke(float x, float y)
{
    const Vector2Int cell = WorldToCell(x, y);
    const bool draw = IsDrawMode();
    const int32_t index = draw ? CellIndex(cell.m_X, cell.m_Y) : -1;
    if (draw && !HasMarker(index))
        return; // a draw stroke starts only on a marker
    set_IsDragging(true);
    strokeStart = Vector2{x, y};
    if (!draw)
        return;
    ConsumeMarker(index);
    // The count is taken after the start marker is consumed, so three or more ends are open
    // besides the one being drawn from.
    if (OpenEndCount() >= 3)
        SplitOpenEnds(cell);
}

// Sets aside markers that the coming stroke should not meet. The removed indices wait in
// pendingEnds until RestorePendingEnds recreates them at commit or cancel. The markers found
// walking from the start go first; if that was not exactly one, the object slots are tried in
// order until one of them acts.
int32_t PathGridEditor::SplitOpenEnds(Vector2Int start)
{
    Ref<CellSet> visited = ScriptRuntime::New<CellSet>();
    int32_t counter = 0;
    // The same visited set is handed to this walk and to the later walks from the objects.
    WalkFrom(start, start, visited, CellVisitor::FromLambda([this, &counter](Vector2Int cell, int32_t) {
                 const int32_t index = CellIndex(cell.m_X, cell.m_Y);
                 if (HasMarker(index) && RemoveMarker(index, true))
                 {
                     pendingEnds->Add(index);
                     ++counter;
                 }
                 return false;
             }),
             0);
    if (counter == 1)
        return 1;
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        const Ref<GameObject> object = ObjectAt(slot);
        if (!object)
            continue;
        bool acted = false;
        Vector2Int joined{};
        if (GetConnectedCell(object, joined))
        {
            // The counter restarts for each connected object, so the returned value belongs to the
            // last walk made and is not a total.
            counter = 0;
            int32_t last = -1;
            WalkFrom(joined, joined, visited, CellVisitor::FromLambda([this, &counter, &last](Vector2Int cell, int32_t) {
                         const int32_t index = CellIndex(cell.m_X, cell.m_Y);
                         if (HasMarker(index))
                         {
                             ++counter;
                             last = index;
                         }
                         return false;
                     }),
                     0);
            // With a count of exactly one, last can only be that single marker; with several, it
            // would name just the final one visited, so nothing is removed.
            if (counter == 1 && RemoveMarker(last, true))
            {
                pendingEnds->Add(last);
                acted = true;
            }
        }
        else if (RefreshMarkersOf(object, 0))
        {
            counter = 1;
            acted = true;
        }
        if (acted)
            break;
    }
    return counter;
}

// The list is emptied once its markers exist again, so a second call creates none of them twice.
// The object markers are refreshed even when nothing was pending.
void PathGridEditor::RestorePendingEnds()
{
    for (int32_t i = 0; i < pendingEnds->Count(); ++i)
        CreateMarkerAtIndex((*pendingEnds)[i], Ref<GameObject>(), true);
    pendingEnds->Clear();
    RefreshObjectMarkers();
}

// Nothing has been painted before the commit, so undoing a stroke means only bringing back
// markers: the pending ones and, for a draw stroke, the one BeginStroke consumed. Without a stroke
// in progress it does nothing.
void PathGridEditor::CancelStroke()
{
    if (!isDragging)
        return;
    set_IsDragging(false);
    RestorePendingEnds();
    RefreshObjectMarkers();
    if (IsDrawMode())
    {
        // strokeStart goes through the same WorldToCell conversion as in BeginStroke, which leads
        // back to the cell whose marker was consumed.
        const Vector2Int cell = WorldToCell(strokeStart.x, strokeStart.y);
        CreateMarkerAt(cell.m_X, cell.m_Y, Ref<GameObject>(), true);
    }
}

// Turns two free points into sorted corners. An erase keeps the full rectangle; any other kind is
// flattened onto its longer axis at the start's row or column. From (2, 3) to (7, 5) the spans are
// 5 and 2, giving (2, 3) and (7, 3). Equal spans count as vertical.
void PathGridEditor::StrokeBounds(int32_t kind, Vector2 start, Vector2 end, Vector2& cornerA, Vector2& cornerB)
{
    const float minX = start.x < end.x ? start.x : end.x;
    const float maxX = start.x < end.x ? end.x : start.x;
    const float minY = start.y < end.y ? start.y : end.y;
    const float maxY = start.y < end.y ? end.y : start.y;
    if (kind == PaintKinds::kErase)
    {
        cornerA = Vector2{minX, minY};
        cornerB = Vector2{maxX, maxY};
    }
    else if (std::abs(end.x - start.x) > std::abs(end.y - start.y))
    {
        cornerA = Vector2{minX, start.y};
        cornerB = Vector2{maxX, start.y};
    }
    else
    {
        cornerA = Vector2{start.x, minY};
        cornerB = Vector2{start.x, maxY};
    }
}

// StrokeBounds sorts its corners and so loses the drag direction, which is recovered here from the
// stroke's start cell. Dragging left from column 7 to column 2 gives a = 2 and b = 7; a is not the
// start, so the order becomes 7, 2. When neither corner is the start, as in some diagonal erases,
// b comes first, and PaintLine still covers the same rectangle.
void PathGridEditor::OrderStrokeCells(Vector2Int a, Vector2Int b, Vector2Int& first, Vector2Int& second)
{
    const bool startsAtA = PathGridStrokes::SameCell(a, WorldToCell(strokeStart.x, strokeStart.y));
    first = startsAtA ? a : b;
    second = startsAtA ? b : a;
}

// Paints or erases from start to end, both included. On a draw run, end is moved to the cell where
// the run stops, and ok turns false where no fresh open-end marker belongs there, which is how
// CommitStroke reads it. With simulate set, the same rules set end and ok, but nothing is painted
// or consumed and the result is false.
bool PathGridEditor::PaintLine(Vector2Int start, Vector2Int& end, bool& ok, bool simulate)
{
    using PathGridStrokes::Offset;
    using PathGridStrokes::SameCell;
    ok = true;
    const bool draw = IsDrawMode();
    if (simulate && !draw)
        return false;
    const int32_t dx = std::abs(end.m_X - start.m_X);
    const int32_t dy = std::abs(end.m_Y - start.m_Y);
    const int32_t stepX = end.m_X > start.m_X ? 1 : -1;
    const int32_t stepY = end.m_Y > start.m_Y ? 1 : -1;
    // The direction stays zero for a single cell and when both spans are non-zero, so only a
    // straight run of two or more cells has one.
    const Vector2Int d = dy == 0 && dx != 0 ? Vector2Int{stepX, 0} : (dx == 0 && dy != 0 ? Vector2Int{0, stepY} : Vector2Int{0, 0});
    // Swapping the components turns the direction sideways because one of them is zero: (1, 0)
    // gives (0, 1).
    const Vector2Int side{d.m_Y, d.m_X};
    // The formula has no range check: (-1, 1) gives kWidth - 1, the last cell of row 0. The marker
    // and blocked tests therefore check inside first.
    const auto indexOf = [](Vector2Int cell) { return cell.m_X + cell.m_Y * kWidth; };
    const auto inside = [](Vector2Int cell) { return IsInside(cell.m_X, cell.m_Y, kWidth, kHeight); };
    const auto hasMarker = [&](Vector2Int cell) { return inside(cell) && HasMarker(indexOf(cell)); };
    // A cell outside the grid is never blocked: its index would name a cell at the other edge.
    const auto blocked = [&](Vector2Int cell) { return inside(cell) && blockedCells->Contains(indexOf(cell)); };
    Ref<CellSet> reached;
    bool changed = false;
    bool erased = false;
    // A straight draw run has one span of zero, so the two loops reduce to a single line; an erase
    // visits the whole rectangle.
    for (int32_t r = 0; r <= dy; ++r)
        for (int32_t c = 0; c <= dx; ++c)
        {
            const Vector2Int cur{start.m_X + c * stepX, start.m_Y + r * stepY};
            if (!draw)
            {
                // The bitwise form always evaluates the call, so erasing goes on after the first
                // success; with a short-circuiting or it would stop there.
                erased |= UnpaintInGrid(indexOf(cur));
                continue;
            }
            const Vector2Int prev = Offset(cur, d, -1);
            const Vector2Int next = Offset(cur, d, 1);
            const Vector2Int left = Offset(cur, side, 1);
            const Vector2Int right = Offset(cur, side, -1);
            const Vector2Int around[3] = {next, left, right};
            // Previous and next coincide only when the direction is zero, as for a click without
            // movement. Nothing is painted; ok holds if the cell was already painted, so the
            // commit can put an end marker back on it.
            if (SameCell(prev, next))
            {
                ok = IsPaintedCell(cur);
                return changed;
            }
            if (blocked(next))
            {
                // A simulated run leaves its earlier cells unpainted, so prev cannot show that the
                // run has got this far; simulate stands in for that test.
                if (IsPaintedCell(prev) || simulate)
                {
                    // The cell before an obstacle is painted only if it touches no painted cell
                    // ahead or beside it. Otherwise the run ends one cell earlier with ok still
                    // true, so the end marker goes there.
                    if (!IsPaintedCell(next) && !IsPaintedCell(left) && !IsPaintedCell(right))
                    {
                        if (!simulate)
                            changed |= PaintCell(indexOf(cur));
                        end = cur;
                    }
                    else
                        end = prev;
                }
                else
                {
                    if (!IsPaintedCell(cur))
                        ok = false;
                    end = cur;
                }
                return changed;
            }
            // The previous cell is discounted, so this asks for two painted neighbours besides it:
            // with prev painted the threshold is 3, without it 2. Such a cell would become a
            // branch, and it is let through only when exactly two neighbours hold markers and no
            // pending end or unconnected object still needs the last two open ends.
            if (PaintedNeighbourCount(cur.m_X, cur.m_Y) >= 2 + (IsPaintedCell(prev) ? 1 : 0))
            {
                if (MarkerNeighbourCount(cur.m_X, cur.m_Y) != 2)
                {
                    end = prev;
                    return changed;
                }
                if (OpenEndCount() == 2 && (pendingEnds->Count() > 0 || AnyObjectUnconnected()))
                {
                    end = prev;
                    return changed;
                }
            }
            bool metMarker = false;
            // The loop does not stop at the first marker, so a cell lying between two markers
            // joins both of them.
            for (const Vector2Int& n : around)
            {
                if (!hasMarker(n))
                    continue;
                metMarker = true;
                if (simulate)
                    ok = false;
                else
                {
                    const int32_t markerIndex = indexOf(n);
                    if (PaintCell(markerIndex))
                    {
                        changed = true;
                        // A marker beside the run lies outside the cells CommitStroke refreshes
                        // for a draw stroke, so its tile is brought up to date here.
                        SyncTile(n.m_X, n.m_Y, markerIndex);
                    }
                    ConsumeMarker(markerIndex);
                    ok = false;
                    changed |= PaintCell(indexOf(cur));
                }
                end = cur;
            }
            if (metMarker)
                return changed;
            const bool curPainted = IsPaintedCell(cur);
            // Two painted cells in a row mean the run has started to follow an existing path, so
            // it stops rather than retrace it.
            if (curPainted && IsPaintedCell(next))
            {
                end = cur;
                return changed;
            }
            if (!curPainted)
            {
                bool metPainted = false;
                bool near = false;
                for (const Vector2Int& n : around)
                    if (IsPaintedCell(n))
                    {
                        // The walk is made only when a painted neighbour turns up, and at most
                        // once per call, because meeting one ends the run.
                        if (!reached)
                        {
                            reached = ScriptRuntime::New<CellSet>();
                            WalkFrom(start, start, reached, Ref<CellVisitor>(), 0);
                        }
                        // A neighbour already reachable from the start would close a loop, so near
                        // makes the run stop short of it.
                        near = near || reached->Contains(indexOf(n));
                    }
                for (const Vector2Int& n : around)
                {
                    if (!IsPaintedCell(n))
                        continue;
                    metPainted = true;
                    // Joining is refused for an odd number of open ends, for a loop, or while ends
                    // are pending; the run then stops at prev with ok still true. Otherwise the
                    // current cell is painted as the link and ok turns false, since a joined end
                    // needs no marker.
                    if ((OpenEndCount() & 1) != 0 || near)
                        end = prev;
                    else if (pendingEnds->Count() > 0)
                        end = prev;
                    else
                    {
                        ok = false;
                        if (!simulate)
                            changed |= PaintCell(indexOf(cur));
                        end = cur;
                    }
                }
                if (metPainted)
                    return changed;
            }
            if (!simulate)
                changed |= PaintCell(indexOf(cur));
        }
    if (erased)
    {
        // The list of painted cells is brought in line once, after the whole rectangle, not for
        // each erased cell.
        DropUnpaintedFromList();
        changed = true;
    }
    return changed;
}

// The order of steps matters: the run is painted first, isolated connections are dropped, the
// pending ends return, and only then is the new end marked or the remains of an erase tidied.
// Tiles are refreshed last so that they show the final grid. The result says whether PaintLine
// changed the grid.
bool PathGridEditor::CommitStroke(float x, float y)
{
    const int32_t kind = currentMode ? currentMode->kind : PaintKinds::kDraw;
    const bool draw = IsDrawMode();
    Vector2 a{};
    Vector2 b{};
    StrokeBounds(kind, strokeStart, Vector2{x, y}, a, b);
    Vector2Int minCell = WorldToCell(a.x, a.y);
    Vector2Int maxCell = WorldToCell(b.x, b.y);
    Vector2Int first{};
    Vector2Int end{};
    OrderStrokeCells(minCell, maxCell, first, end);
    bool ok = true;
    const bool changed = PaintLine(first, end, ok, false);
    bool joined = false;
    const int32_t endIndex = CellIndex(end.m_X, end.m_Y);
    // A run that ended on a painted marker cell has joined it; the marker is used up, and no new
    // one is made below.
    if (HasMarker(endIndex) && IsPainted(endIndex))
    {
        ConsumeMarker(endIndex);
        joined = true;
    }
    DropIsolatedConnections(nullptr);
    RestorePendingEnds();
    const bool openEndOnly = draw && !joined && ok;
    // The marker left here is what lets the next draw stroke continue from this end.
    if (openEndOnly)
        CreateMarkerAt(end.m_X, end.m_Y, Ref<GameObject>(), true);
    if (!draw)
    {
        FillGaps(minCell, maxCell);
        for (int32_t slot = 0; slot < 3; ++slot)
        {
            Vector2Int cell{};
            const Ref<GameObject> object = ObjectAt(slot);
            // An object the erase has cut off loses the remaining cells around it as well.
            if (object && !GetConnectedCell(object, cell))
                ClearObjectArea(object, true);
        }
        EraseDisconnected();
        if (changed)
        {
            // Cells bordering the erased rectangle have lost neighbours, so the refreshed area
            // grows by one and is clamped: a low corner of (0, 4) becomes (-1, 3), then (0, 3).
            minCell = Vector2Int{minCell.m_X - 1, minCell.m_Y - 1};
            maxCell = Vector2Int{maxCell.m_X + 1, maxCell.m_Y + 1};
            ClampCell(minCell, 0, 0, kWidth - 1, kHeight - 1);
            ClampCell(maxCell, 0, 0, kWidth - 1, kHeight - 1);
        }
    }
    if (!openEndOnly)
        RefreshObjectMarkers();
    PruneOpenEnds();
    if (changed)
        RefreshTiles(minCell.m_X, minCell.m_Y, maxCell.m_X, maxCell.m_Y);
    set_IsDragging(false);
    return changed;
}

// Paints nothing: it marks as open ends the painted cells left with exactly one painted neighbour,
// object cells excepted. Erasing column 4 from a row painted from 2 to 6 leaves 3 and 5 with one
// neighbour each, and the one-cell margin brings both into the search.
void PathGridEditor::FillGaps(Vector2Int min, Vector2Int max)
{
    Vector2Int low{min.m_X - 1, min.m_Y - 1};
    Vector2Int high{max.m_X + 1, max.m_Y + 1};
    ClampCell(low, 0, 0, kWidth - 1, kHeight - 1);
    ClampCell(high, 0, 0, kWidth - 1, kHeight - 1);
    for (int32_t row = low.m_Y; row <= high.m_Y; ++row)
        for (int32_t column = low.m_X; column <= high.m_X; ++column)
        {
            const int32_t index = CellIndex(column, row);
            if (IsPainted(index) && PaintedNeighbourCount(column, row) == 1 && !IsObjectCell(index))
                CreateMarker(column, row, index, Ref<GameObject>(), true);
        }
}

void PathGridEditor::PruneOpenEnds()
{
    // Going backwards keeps the positions still to be visited valid when RemoveAt shifts the later
    // entries down.
    for (int32_t i = openEnds->Count() - 1; i >= 0; --i)
    {
        const int32_t index = (*openEnds)[i];
        if (IsPainted(index))
            continue;
        RemoveMarker(index, false);
        openEnds->RemoveAt(i);
    }
}

// Erases the box around the object's connector cells, widened by one cell. Connectors (4, 5) and
// (4, 6) give the box (3, 4) to (5, 7) before clamping. Unless forced, an object with fewer than
// two painted cells is left alone.
void PathGridEditor::ClearObjectArea(Ref<GameObject> object, bool force)
{
    const Ref<Cells> cells = ConnectorCellsOf(object);
    if (!cells || cells->Count() == 0)
        return;
    if (!force && PaintedCellCount(object) < 2)
        return;
    Vector2Int low = CellOf((*cells)[0]);
    Vector2Int high = low;
    for (int32_t i = 1; i < cells->Count(); ++i)
    {
        const Vector2Int cell = CellOf((*cells)[i]);
        low = Vector2Int{cell.m_X < low.m_X ? cell.m_X : low.m_X, cell.m_Y < low.m_Y ? cell.m_Y : low.m_Y};
        high = Vector2Int{cell.m_X > high.m_X ? cell.m_X : high.m_X, cell.m_Y > high.m_Y ? cell.m_Y : high.m_Y};
    }
    low = Vector2Int{low.m_X - 1, low.m_Y - 1};
    high = Vector2Int{high.m_X + 1, high.m_Y + 1};
    ClampCell(low, 0, 0, kWidth - 1, kHeight - 1);
    ClampCell(high, 0, 0, kWidth - 1, kHeight - 1);
    const Ref<PaintMode> previous = currentMode;
    // PaintLine takes its mode from the editor, so the mode is switched for the call and restored
    // at the end. The early returns come before the switch and leave it untouched.
    set_CurrentMode((*get_Modes())[kEraseModeIndex]);
    bool ok = true;
    Vector2Int end = high;
    PaintLine(low, end, ok, false);
    FillGaps(low, high);
    PruneOpenEnds();
    RefreshTiles(low.m_X, low.m_Y, high.m_X, high.m_Y);
    set_CurrentMode(previous);
}

// Unpaints an object's connected cell when the walk from it finds that cell alone, and removes its
// tile state, marker and open-end entry with it. With shared marks the walk runs to its end,
// because EraseDisconnected needs the marks of every cell it reaches.
void PathGridEditor::DropIsolatedConnection(Ref<GameObject> object, PathCellMarks* shared)
{
    Vector2Int cell{};
    if (!object || !GetConnectedCell(object, cell))
        return;
    int32_t count = 0;
    const bool isShared = shared != nullptr;
    PathCellMarks& walked = isShared ? *shared : BeginReached();
    // Alone, the walk may stop at the second cell: only "exactly one" matters.
    WalkMarking(walked, cell, [&count, isShared](Vector2Int, int32_t) {
        ++count;
        return !isShared && count >= 2;
    });
    if (count != 1)
        return;
    const int32_t index = CellIndex(cell.m_X, cell.m_Y);
    UnpaintCell(index);
    SyncTile(cell.m_X, cell.m_Y, index);
    ConsumeMarker(index);
    openEnds->Remove(index);
}

void PathGridEditor::DropIsolatedConnections(PathCellMarks* shared)
{
    for (int32_t slot = 0; slot < 3; ++slot)
        DropIsolatedConnection(ObjectAt(slot), shared);
}

// Removes painted cells missing from the marks together with their tiles and markers. They can lie
// anywhere on the grid, so it does not rely on the caller's tile refresh.
void PathGridEditor::EraseUnreached(const PathCellMarks& reached)
{
    bool erased = false;
    for (int32_t i = 0; i < paintedCells->Count(); ++i)
    {
        const int32_t index = (*paintedCells)[i];
        if (reached.Contains(index))
            continue;
        UnpaintInGrid(index);
        erased = true;
        if (Ref<GameObject>* tile = tiles->Find(index))
        {
            // The pointer refers to the entry inside the map, so the object is destroyed before
            // that entry is removed.
            Ostrevan::ObjectPoolController::Destroy(*tile);
            tiles->Remove(index);
        }
        RemoveMarker(index, true);
    }
    // The list is compacted after the loop, so positions do not shift while it is being read.
    if (erased)
        DropUnpaintedFromList();
}

void PathGridEditor::EraseDisconnected()
{
    PathCellMarks& reached = BeginReached();
    // The walks from all the object slots share one set of marks; erasing earlier would remove
    // paths that belong to a later slot.
    DropIsolatedConnections(&reached);
    EraseUnreached(reached);
}

// Both corners are included, so (3, 4) to (5, 7) covers 12 cells; the range is used as given,
// without clamping.
void PathGridEditor::RefreshTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    for (int32_t row = y0; row <= y1; ++row)
        for (int32_t column = x0; column <= x1; ++column)
            SyncTileAt(column, row);
    batch.Dispose();
}
} // namespace Brenvik
