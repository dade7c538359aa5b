#pragma once
// PathGridEditor: the level editor's path tool. The designer paints, cell by cell on a fixed grid over
// the whole level (368 x 208 cells of 0.75 units, cell (0, 0) with its lower-left corner at (-138, -78),
// row 0 at the bottom), the path that joins the edited level object to its one or two linked objects.
// It keeps the painted cells (grid and list, the list being the edited object's stored cells), one tile
// per painted cell, the markers (open ends of the path, and the connector cells of the three objects),
// the blocked cells, and the strokes that paint and erase under the connection rules that keep the path
// one chain from object to object. The tool is live while the level is stopped (8) and the level editor
// is in its path mode (2). One per scene; main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Game/EditorTools/PaintMode.h"
#include "Game/Input/InputTypes.h"
#include "Game/LevelState/LevelState.h"
#include "Game/PathEditing/PathCellMarks.h"
#include "Game/PathEditing/PathCellWalk.h"
#include "Game/PathEditing/PathGridMarker.h"
#include "Libraries/StandardScripts/Collections/Grid.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/HashSet.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
class GameCamera;
class LevelEditor;
class LevelObjectIdentity;
class LevelObjectLink;
class LevelRegistry;
class PathCellStore;
class PointerInputController;
class StateBroadcaster;
class UiHitTester;
namespace Session
{
class SelectionManager;
}

class PathGridEditor final : public Ostrevan::Singleton<PathGridEditor>
{
    SCRIPT_CLASS(PathGridEditor, Ostrevan::Singleton<PathGridEditor>)

public:
    static constexpr int32_t kWidth = 368;
    static constexpr int32_t kHeight = 208;
    static constexpr float CellSize = 0.75f;
    static constexpr float kOriginX = -138.0f;
    static constexpr float kOriginY = -78.0f;
    static constexpr int32_t kCellCount = kWidth * kHeight;
    // Walks follow forks this many levels deep.
    static constexpr int32_t kMaxWalkDepth = 2;
    // Modes entries.
    static constexpr int32_t kEraseModeIndex = 0;
    static constexpr int32_t kDrawModeIndex = 1;

    using Cells = System::Collections::Generic::List<int32_t>;
    using CellSet = System::Collections::Generic::HashSet<int32_t>;
    using BoolGrid = Ostrevan::Grid<bool>;
    // (cell, depth) -> true ends the walk it was called from.
    using CellVisitor = System::Func<bool(Vector2Int, int32_t)>;

    void Ctor();
    static Vector2 get_Origin() { return Vector2{kOriginX, kOriginY}; }
    // Erase (0) then draw (1), made once per process.
    static Ref<System::Collections::Generic::List<PaintMode>> get_Modes();

    Ref<PaintMode> get_CurrentMode() const { return currentMode; }
    void set_CurrentMode(Ref<PaintMode> value);
    bool get_IsDragging() const { return isDragging; }
    void set_IsDragging(bool value);
    Vector2 get_StrokeStart() const { return strokeStart; }
    void set_StrokeStart(Vector2 value) { strokeStart = value; }
    Vector2 get_PointerPosition() const { return pointerPosition; }
    void set_PointerPosition(Vector2 value) { pointerPosition = value; }
    void SetPointerPosition(float x, float y);

    // Coordinates. WorldToCell clamps into the grid; WorldToIndex does not.
    Vector2Int WorldToCell(float x, float y) const;
    int32_t WorldToIndex(float x, float y) const;
    static Vector2Int CellOfPoint(int32_t width, int32_t height, float x, float y, Vector2 origin, float cellSize);
    static QuarnEngine::Vector3 CellCenter(Vector2Int cell);
    static QuarnEngine::Vector3 CellCorner(int32_t column, int32_t row);
    int32_t CellIndex(int32_t column, int32_t row, int32_t width = kWidth) const { return column + row * width; }
    Vector2Int CellOf(int32_t index, int32_t width = kWidth) const { return Vector2Int{index % width, index / width}; }
    bool InBounds(int32_t column, int32_t row, int32_t width = kWidth, int32_t height = kHeight) const
    {
        return IsInside(column, row, width, height);
    }
    static bool IsInside(int32_t column, int32_t row, int32_t width, int32_t height)
    {
        return column >= 0 && row >= 0 && column < width && row < height;
    }
    static int32_t IndexOf(int32_t column, int32_t row, int32_t width) { return column + row * width; }
    static void ClampCell(Vector2Int& cell, int32_t minColumn, int32_t minRow, int32_t maxColumn, int32_t maxRow);
    Vector2 ScreenToWorld(float x, float y);
    using Projection = System::Func<QuarnEngine::Vector3(float, float)>;
    // The projected point with x and y floored to the 0.75 lattice: the lower-left corner of the cell
    // WorldToCell gives for the projected point.
    static Vector2 SnapPointer(Ref<Projection> project, float x, float y);

    // Cells, tiles and markers.
    bool IsPainted(int32_t index) const;
    bool IsPaintedAt(int32_t column, int32_t row) const { return IsPainted(column + row * kWidth); }
    bool PaintCell(int32_t index);
    bool PaintCellAt(int32_t column, int32_t row) { return PaintCell(CellIndex(column, row)); }
    void SyncTile(int32_t column, int32_t row, int32_t index);
    void SyncTileAt(int32_t column, int32_t row) { SyncTile(column, row, CellIndex(column, row)); }
    bool CreateMarker(int32_t column, int32_t row, int32_t index, Ref<QuarnEngine::GameObject> owner, bool addToOpenEnds);
    bool CreateMarkerAt(int32_t column, int32_t row, Ref<QuarnEngine::GameObject> owner, bool add)
    {
        return CreateMarker(column, row, CellIndex(column, row), owner, add);
    }
    bool CreateMarkerAtIndex(int32_t index, Ref<QuarnEngine::GameObject> owner, bool add)
    {
        const Vector2Int cell = CellOf(index);
        return CreateMarker(cell.m_X, cell.m_Y, index, owner, add);
    }
    Ref<QuarnEngine::GameObject> SpawnMarker(int32_t column, int32_t row, Ref<QuarnEngine::GameObject> prefab,
                                             Ref<QuarnEngine::Transform> parent);
    bool RemoveMarker(int32_t index, bool updateOpenEnds);
    bool ConsumeMarker(int32_t index);
    bool HasMarker(int32_t index) const { return markers->ContainsKey(index); }
    int32_t OpenEndCount();

    // The three objects' connector cells (an absent object gives 0 or false).
    bool IsObjectCell(int32_t index);
    bool ObjectOwnsCell(int32_t index, Ref<QuarnEngine::GameObject> object);
    int32_t CountMarkersOf(Ref<QuarnEngine::GameObject> object, bool anyOnly);
    int32_t PaintedCellCount(Ref<QuarnEngine::GameObject> object);
    bool AnyObjectUnconnected();
    bool GetConnectedCell(Ref<QuarnEngine::GameObject> object, Vector2Int& cell);
    // show: 1 shows, 0 hides, -1 shows exactly while no connector cell is painted.
    bool RefreshMarkersOf(Ref<QuarnEngine::GameObject> object, int32_t show = -1);
    bool RefreshObjectMarkers();
    int32_t PaintedNeighbourCount(int32_t column, int32_t row) const;
    // Without a bounds test: at column 0 the left neighbour is the last cell of the row below.
    int32_t MarkerNeighbourCount(int32_t column, int32_t row) const;
    void BuildFootprints();
    void AddLinkedFootprint(Ref<QuarnEngine::GameObject> linked, Ref<LevelObjectIdentity> component);

    // The walk over painted cells; start with cell == previous and depth 0.
    static void Walk(Ref<BoolGrid> grid, Vector2Int cell, Vector2Int previous, Ref<CellSet> visited,
                     Ref<CellVisitor> visitor, int32_t depth);
    void WalkFrom(Vector2Int cell, Vector2Int previous, Ref<CellSet> visited, Ref<CellVisitor> visitor, int32_t depth)
    {
        Walk(grid, cell, previous, visited, visitor, depth);
    }

    // Strokes (PathGridStrokes.cpp).
    void LateUpdate();
    void BeginStroke(float x, float y);
    void CancelStroke();
    bool CommitStroke(float x, float y);
    static void StrokeBounds(int32_t kind, Vector2 start, Vector2 end, Vector2& cornerA, Vector2& cornerB);
    void OrderStrokeCells(Vector2Int a, Vector2Int b, Vector2Int& first, Vector2Int& second);
    bool PaintLine(Vector2Int start, Vector2Int& end, bool& ok, bool simulate);
    int32_t SplitOpenEnds(Vector2Int start);
    void RestorePendingEnds();
    void FillGaps(Vector2Int min, Vector2Int max);
    void PruneOpenEnds();
    void ClearObjectArea(Ref<QuarnEngine::GameObject> object, bool force);
    void RefreshTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    // Life cycle.
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();
    void OnDeactivate() override;
    void HandleStateEvent(LevelState previous, LevelState current);
    void HandleModeChanged(EditorToolMode previous, EditorToolMode current);
    void HandleInputAction(int32_t controller, InputAction action, InputPhase phase);
    void HandlePointerEvent(int32_t button, Vector2 pressPosition, Vector2 releasePosition);
    void Update();
    void Clear();
    // Loading, storing and checking a store (PathGridStorage.cpp). Load takes the store's cells as the
    // painted path of its object (the same list while loaded) and lays the objects' connector cells and
    // the path's open ends; Store rebuilds the store's path objects when the path is complete.
    void Load(Ref<PathCellStore> store);
    void Store(Ref<PathCellStore> store);
    // For the level's checks, without tiles or markers; both refuse while the tool is open.
    bool CheckPath(Ref<PathCellStore> store);
    void RebuildPath(Ref<PathCellStore> store);
    bool IsPathComplete();
    void RestoreCells(Ref<PathCellStore> store);
    void CreateEndMarkers();
    void Revalidate();
    void BuildPath(Ref<System::Collections::Generic::List<Vector2Int>> cells);

    Ref<QuarnEngine::GameObject> tilePrefab;
    Ref<QuarnEngine::GameObject> markerPrefab;
    Ref<QuarnEngine::GameObject> pathPrefab;
    Ref<QuarnEngine::GameObject> pathPointPrefab;
    Ref<QuarnEngine::Transform> tileParent;
    Ref<QuarnEngine::Transform> markerParent;
    Ref<System::Collections::Generic::Dictionary<int32_t, QuarnEngine::GameObject>> tiles;
    Ref<LevelEditor> modeSwitch;
    Ref<GameCamera> pointerProjector;
    Ref<UiHitTester> uiHitTester;
    Ref<StateBroadcaster> broadcaster;
    Ref<PointerInputController> inputController;
    Ref<Session::SelectionManager> selection;
    Ref<QuarnEngine::GameObject> editedObject;
    Ref<LevelObjectLink> editedLink;
    Ref<QuarnEngine::GameObject> firstLinked;
    Ref<QuarnEngine::GameObject> secondLinked;
    Ref<LevelRegistry> levelRegistry;
    Ref<BoolGrid> grid;
    EditorToolMode lastMode = EditorToolMode::Terrain;
    Ref<System::Collections::Generic::Dictionary<int32_t, PathGridMarker>> markers;
    Ref<CellSet> blockedCells;
    Ref<System::Collections::Generic::Dictionary<QuarnEngine::GameObject, Cells>> objectCells;
    Ref<Cells> openEnds;
    Ref<Cells> paintedCells;
    Ref<Cells> pendingEnds;
    bool suppressVisuals = false;
    Ref<PaintMode> currentMode;
    bool isDragging = false;
    Vector2 strokeStart{};
    Vector2 pointerPosition{};

private:
    // The three objects in their fixed order; absent ones are null.
    SCRIPT_HIDDEN Ref<QuarnEngine::GameObject> ObjectAt(int32_t slot) const;
    SCRIPT_HIDDEN Ref<Cells> ConnectorCellsOf(const Ref<QuarnEngine::GameObject>& object) const;
    SCRIPT_HIDDEN bool IsDrawMode() const;
    // Unpaints a painted cell in the grid only; the list is compacted by DropUnpaintedFromList.
    SCRIPT_HIDDEN bool UnpaintInGrid(int32_t index);
    SCRIPT_HIDDEN void DropUnpaintedFromList();
    SCRIPT_HIDDEN void UnpaintCell(int32_t index);
    SCRIPT_HIDDEN bool IsPaintedCell(Vector2Int cell) const
    {
        return IsInside(cell.m_X, cell.m_Y, kWidth, kHeight) && IsPainted(cell.m_X + cell.m_Y * kWidth);
    }
    // The selected object's path store; null without a selection or a store on it.
    SCRIPT_HIDDEN Ref<PathCellStore> SelectedStore();
    SCRIPT_HIDDEN void Unsubscribe();
    // Logs the refusal of a check or rebuild while the tool is open; true when it refused.
    SCRIPT_HIDDEN bool RefusesWhileOpen();
    // The grid's painted flags as one array, for the tool's own walks.
    SCRIPT_HIDDEN PathCellWalk::Cells PaintedFlags() const;
    // The tool's own walks, over PaintedFlags; visit(cell, depth) -> true ends the walk.
    template <class Visit> SCRIPT_HIDDEN void WalkMarking(PathCellMarks& marks, Vector2Int start, Visit&& visit)
    {
        PathCellWalk::Walk(PaintedFlags(), start, start, marks, visit, 0, kMaxWalkDepth);
    }
    // Marks begun empty for a walk; the tool's walks never nest.
    SCRIPT_HIDDEN PathCellMarks& BeginReached();
    // An object whose connector cell is its path's only cell loses it. Each walk marks cells of its
    // own unless shared is given, whose marks then gather every object's walk.
    SCRIPT_HIDDEN void DropIsolatedConnection(Ref<QuarnEngine::GameObject> object, PathCellMarks* shared);
    SCRIPT_HIDDEN void DropIsolatedConnections(PathCellMarks* shared);
    // Every painted cell that reached does not hold is erased.
    SCRIPT_HIDDEN void EraseUnreached(const PathCellMarks& reached);
    SCRIPT_HIDDEN void CreateBranchEndMarkers(Vector2Int cell);
    // Drops the isolated connections, then erases what the objects' walks do not reach.
    SCRIPT_HIDDEN void EraseDisconnected();

    SCRIPT_HIDDEN static inline Ref<System::Collections::Generic::List<PaintMode>> s_Modes;
    Ref<System::Action<int32_t, InputAction, InputPhase>> m_OnInputAction;
    Ref<System::Action<int32_t, Vector2, Vector2>> m_OnTap;
    Ref<System::Action<LevelState, LevelState>> m_OnStateEvent;
    Ref<Projection> m_Project;
    // The selection drops its object on any change of the level editor, possibly before this tool's next
    // frame: the selected store is taken when the mode changes.
    Ref<PathCellStore> m_SelectedAtModeChange;
    Ref<System::Action<EditorToolMode, EditorToolMode>> m_OnModeChanged;
    SCRIPT_HIDDEN PathCellMarks m_Reached;
};
} // namespace Brenvik
