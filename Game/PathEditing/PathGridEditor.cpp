/*
 * Edits the painted path of one selected level object on a fixed grid. Update follows the editor's
 * tool mode: on entering Paths it loads the selected PathCellStore, on leaving it stores the path
 * and clears the working state. In between, several structures describe the same cells and have to
 * agree: the flags in grid, the painting order in paintedCells, the tiles, the markers and
 * blockedCells. An object's connector cells are kept in objectCells; a marker without an owner is
 * an open end of the path. The input and state handlers act only while the mode is Paths.
 */
#include "Game/PathEditing/PathGridEditor.h"

#include "Game/Camera/GameCamera.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Input/UiHitTester.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelCatalog/UserLevelEntry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelObjectLinks/LevelObjectAttachment.h"
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Game/LevelObjectLinks/LevelObjectLink.h"
#include "Game/LevelObjectLinks/LevelObjectRecord.h"
#include "Game/LevelObjectLinks/LevelRegistry.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PathEditing/PathCellStore.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/MathUtility.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

namespace PathGridEditorFootprint
{
// The edited object's footprint: the 4 x 4 block from one cell left of and below the anchor; the two
// middle cells of each side are where a path attaches, the corners and the inner four are blocked.
constexpr int32_t kSize = 16;
// Read together with kRows and kConnector, one row of the block after another: entry 0 is (-1,
// -1), a blocked corner, and entry 1 is (0, -1), a connector. Eight of the sixteen entries are
// connectors.
constexpr int32_t kColumns[kSize] = {-1, 0, 1, 2, -1, 0, 1, 2, -1, 0, 1, 2, -1, 0, 1, 2};
constexpr int32_t kRows[kSize] = {-1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
constexpr bool kConnector[kSize] = {false, true,  true,  false, true,  false, false, true,
                                    true,  false, false, true,  false, true,  true,  false};
// The anchor is taken half a unit left of the object's position.
constexpr float kAnchorShift = 0.5f;

// A linked object's ring by its turn: about 90 degrees (a vertical block), about 0 or 180 (a
// horizontal block), diagonal (the eight cells around its cell).
constexpr int32_t kRingSize = 8;
// Offsets are (column, row) from the base cell. This ring covers columns 0 to 1 and rows -1 to 2,
// two cells wide and four high.
constexpr int32_t kVertical[kRingSize][2] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}};
// The same block lying down: columns -1 to 2 and rows -1 to 0.
constexpr int32_t kHorizontal[kRingSize][2] = {{0, 0}, {-1, 0}, {1, 0}, {2, 0}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}};
constexpr int32_t kDiagonal[kRingSize][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
// Within this many degrees of a quarter turn the object counts as axis-aligned.
constexpr float kAxisTolerance = 15.0f;
constexpr float kHalfCell = 0.375f;
} // namespace PathGridEditorFootprint

void PathGridEditor::Ctor()
{
    tiles = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, GameObject>>();
    markers = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, PathGridMarker>>();
    blockedCells = ScriptRuntime::New<CellSet>();
    objectCells = ScriptRuntime::New<System::Collections::Generic::Dictionary<GameObject, Cells>>();
    openEnds = ScriptRuntime::New<Cells>();
    pendingEnds = ScriptRuntime::New<Cells>();
    // Drawing is the starting mode. The field is set directly and not through set_CurrentMode, so
    // construction raises no change notification.
    currentMode = (*get_Modes())[kDrawModeIndex];
    Ostrevan::Singleton<PathGridEditor>::Ctor();
}

Ref<System::Collections::Generic::List<PaintMode>> PathGridEditor::get_Modes()
{
    // Built on first use and then kept, so callers share the same two objects; set_CurrentMode and
    // PaintModeButton compare modes by reference and would see a rebuilt list as different modes.
    if (!s_Modes)
    {
        Ref<System::Collections::Generic::List<PaintMode>> modes =
            ScriptRuntime::New<System::Collections::Generic::List<PaintMode>>();
        Ref<PaintMode> erase = ScriptRuntime::New<PaintMode>();
        erase->kind = PaintKinds::kErase;
        erase->color = QuarnEngine::Color{0.8f, 0.5f, 0.5f, 1.0f};
        Ref<PaintMode> draw = ScriptRuntime::New<PaintMode>();
        draw->kind = PaintKinds::kDraw;
        draw->color = QuarnEngine::Color{0.2f, 0.2f, 1.0f, 1.0f};
        // The order matters: PaintModeButton picks by position, 1 for erase and 2 for draw, and
        // Ctor picks by kDrawModeIndex.
        modes->Add(erase);
        modes->Add(draw);
        s_Modes = modes;
    }
    return s_Modes;
}

void PathGridEditor::set_CurrentMode(Ref<PaintMode> value)
{
    if (value.Get() == currentMode.Get())
        return;
    currentMode = value;
    NotifyChanged();
}

void PathGridEditor::set_IsDragging(bool value)
{
    if (value == isDragging)
        return;
    isDragging = value;
    NotifyChanged();
}

void PathGridEditor::SetPointerPosition(float x, float y)
{
    // Unlike the two setters above, this notifies even when the position has not changed.
    pointerPosition = Vector2{x, y};
    NotifyChanged();
}

Vector2Int PathGridEditor::WorldToCell(float x, float y) const
{
    return CellOfPoint(kWidth, kHeight, x, y, get_Origin(), CellSize);
}

// Does not clamp, unlike WorldToCell, so the point has to lie inside the grid. A point one column
// past the right edge in row 0 gives index kWidth, which is cell (0, 1).
int32_t PathGridEditor::WorldToIndex(float x, float y) const
{
    const int32_t column = static_cast<int32_t>((x - kOriginX) / CellSize);
    const int32_t row = static_cast<int32_t>((y - kOriginY) / CellSize);
    return column + row * kWidth;
}

// With width 10, origin 0 and cell size 0.5, x = 3.2 gives 6.4 and so column 6, while x = 100
// gives 200, which is clamped to column 9. The upper limit is width - 1 because the result is used
// as a cell position.
Vector2Int PathGridEditor::CellOfPoint(int32_t width, int32_t height, float x, float y, Vector2 origin, float cellSize)
{
    // Clamped as floats, then truncated, so a point far outside (or not a number) stays in the grid.
    const float column = QuarnEngine::Mathf::Clamp((x - origin.x) / cellSize, 0.0f, static_cast<float>(width - 1));
    const float row = QuarnEngine::Mathf::Clamp((y - origin.y) / cellSize, 0.0f, static_cast<float>(height - 1));
    return Vector2Int{static_cast<int32_t>(column), static_cast<int32_t>(row)};
}

Vector3 PathGridEditor::CellCenter(Vector2Int cell)
{
    // Half a cell up and right of what CellCorner gives for the same cell. SyncTile and
    // SpawnMarker place their objects by the corner, not by this centre.
    return Vector3{kOriginX + CellSize * cell.m_X + CellSize / 2, kOriginY + CellSize * cell.m_Y + CellSize / 2, 0.0f};
}

Vector3 PathGridEditor::CellCorner(int32_t column, int32_t row)
{
    return Vector3{kOriginX + CellSize * column, kOriginY + CellSize * row, 0.0f};
}

void PathGridEditor::ClampCell(Vector2Int& cell, int32_t minColumn, int32_t minRow, int32_t maxColumn, int32_t maxRow)
{
    // Both limits are inclusive, so a cell lying on the maximum stays where it is.
    cell.m_X = cell.m_X < minColumn ? minColumn : (cell.m_X > maxColumn ? maxColumn : cell.m_X);
    cell.m_Y = cell.m_Y < minRow ? minRow : (cell.m_Y > maxRow ? maxRow : cell.m_Y);
}

Vector2 PathGridEditor::ScreenToWorld(float x, float y)
{
    // Needs pointerProjector, which Initialize resolves, so it can be called only after that.
    const Vector3 world = pointerProjector->ScreenToWorld(x, y);
    return Vector2{world.x, world.y};
}

Vector2 PathGridEditor::SnapPointer(Ref<Projection> project, float x, float y)
{
    const Vector3 world = project->Invoke(x, y);
    return Vector2{Ostrevan::MathUtility::FloorToStep(world.x, CellSize),
                   Ostrevan::MathUtility::FloorToStep(world.y, CellSize)};
}

// The index is not checked here. Callers pass cells known to lie in the grid; the footprint code,
// for example, tests InBounds before it keeps an index.
bool PathGridEditor::IsPainted(int32_t index) const
{
    return (*grid->get_Cells())[index];
}

// Sets the flag and appends to the list in one step, so that a cell enters paintedCells once and
// the list stays in painting order. False means the cell was painted already and nothing changed.
// Clear leaves paintedCells null, so a list has to be in place again before this is called.
bool PathGridEditor::PaintCell(int32_t index)
{
    if (IsPainted(index))
        return false;
    grid->get_Cells()->Set(index, true);
    paintedCells->Add(index);
    return true;
}

// Changes the flag only and leaves the cell's entry in paintedCells. It suits unpainting many
// cells in a row, after which one DropUnpaintedFromList brings the list back in line with the
// grid.
bool PathGridEditor::UnpaintInGrid(int32_t index)
{
    if (!IsPainted(index))
        return false;
    grid->get_Cells()->Set(index, false);
    return true;
}

void PathGridEditor::DropUnpaintedFromList()
{
    // One pass keeps the order of the cells that stay: removing one by one would cost a scan per cell.
    int32_t kept = 0;
    const int32_t count = paintedCells->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = (*paintedCells)[i];
        // kept never runs ahead of i, so the write lands on an entry already read. With 4, 7, 9 in
        // the list and 7 unpainted, 4 stays at position 0, 9 moves to 1, and the tail from 2 is
        // cut off below.
        if (IsPainted(index))
            paintedCells->Set(kept++, index);
    }
    if (kept < count)
        paintedCells->RemoveRange(kept, count - kept);
}

// Keeps flag and list in step for a single cell, at the price of one scan of the list.
void PathGridEditor::UnpaintCell(int32_t index)
{
    if (UnpaintInGrid(index))
        paintedCells->Remove(index);
}

// Brings the tile of one cell in line with its flag, so it belongs after the flag has changed. A
// second call without a change does nothing, because the tiles dictionary shows whether a tile
// exists.
void PathGridEditor::SyncTile(int32_t column, int32_t row, int32_t index)
{
    if (suppressVisuals)
        return;
    const bool painted = IsPainted(index);
    Ref<GameObject>* tile = tiles->Find(index);
    if (painted && tile == nullptr)
    {
        Ref<GameObject> made = Ostrevan::ObjectPoolController::Instantiate(tilePrefab, tileParent);
        made->get_transform()->set_position(CellCorner(column, row));
        tiles->set_Item(index, made);
    }
    else if (!painted && tile != nullptr)
    {
        // The tile is destroyed before its entry is removed, because tile points into the
        // dictionary.
        Ostrevan::ObjectPoolController::DestroyImmediate(*tile);
        tiles->Remove(index);
    }
}

bool PathGridEditor::CreateMarker(int32_t column, int32_t row, int32_t index, Ref<GameObject> owner, bool addToOpenEnds)
{
    // A cell holds at most one marker. Where two footprints overlap, the first owner keeps the
    // marker and the later call returns false.
    if (markers->ContainsKey(index))
        return false;
    // While visuals are suppressed the instance is null, but the marker is still recorded, so the
    // counts and connection tests that read markers work the same.
    Ref<GameObject> instance = SpawnMarker(column, row, markerPrefab, markerParent);
    markers->Add(index, ScriptRuntime::New<PathGridMarker>(owner, instance, column, row));
    if (addToOpenEnds)
        openEnds->Add(index);
    return true;
}

Ref<GameObject> PathGridEditor::SpawnMarker(int32_t column, int32_t row, Ref<GameObject> prefab,
                                            Ref<QuarnEngine::Transform> parent)
{
    if (suppressVisuals)
        return {};
    Ref<GameObject> made = Ostrevan::ObjectPoolController::Instantiate(prefab, parent);
    Ref<QuarnEngine::Transform> transform = made->get_transform();
    transform->set_position(CellCorner(column, row));
    // The world position was set with z = 0; resetting the local z then puts the marker in its
    // parent's plane, whatever depth the parent has.
    Vector3 local = transform->get_localPosition();
    local.z = 0.0f;
    transform->set_localPosition(local);
    return made;
}

bool PathGridEditor::RemoveMarker(int32_t index, bool updateOpenEnds)
{
    Ref<PathGridMarker>* found = markers->Find(index);
    if (found == nullptr)
        return false;
    const Ref<PathGridMarker> marker = *found;
    if (marker->instance)
        Ostrevan::PoolExtensions::Destroy(marker->instance);
    // Markers with an owner are connectors of an object and are not kept in openEnds, so only an
    // ownerless one is looked for there.
    if (updateOpenEnds && !marker->owner)
        openEnds->Remove(index);
    markers->Remove(index);
    return true;
}

// Using one connector uses up the whole object: the markers on its connector cells go and those
// cells become blocked, so a second path cannot attach to it. A marker without an owner is an open
// end and goes alone. The result tells whether something was removed.
bool PathGridEditor::ConsumeMarker(int32_t index)
{
    Ref<PathGridMarker>* found = markers->Find(index);
    if (found == nullptr)
        return false;
    // Copied out of the entry, because RemoveMarker below erases what found points to.
    const Ref<GameObject> owner = (*found)->owner;
    if (!owner)
    {
        // Passes false so that the openEnds entry is still there for the next line, whose result
        // is the return value.
        RemoveMarker(index, false);
        return openEnds->Remove(index);
    }
    const Ref<Cells> cells = ConnectorCellsOf(owner);
    if (!cells)
        return false;
    bool removed = false;
    for (int32_t i = 0; i < cells->Count(); ++i)
    {
        removed |= RemoveMarker((*cells)[i], false);
        blockedCells->Add((*cells)[i]);
    }
    return removed;
}

// An object counts once however many of its connectors show a marker: two loose ends and an edited
// object with eight markers give 3.
int32_t PathGridEditor::OpenEndCount()
{
    int32_t count = openEnds->Count();
    for (int32_t slot = 0; slot < 3; ++slot)
        if (CountMarkersOf(ObjectAt(slot), true) > 0)
            ++count;
    return count;
}

// Slot 0 is the edited object, 1 the first linked one and any other value the second, which lets
// the loops over 0 to 2 treat them alike. An empty slot gives null, which ConnectorCellsOf answers
// with no cells.
Ref<GameObject> PathGridEditor::ObjectAt(int32_t slot) const
{
    const Ref<GameObject>& object = slot == 0 ? editedObject : (slot == 1 ? firstLinked : secondLinked);
    return object ? object : Ref<GameObject>();
}

Ref<PathGridEditor::Cells> PathGridEditor::ConnectorCellsOf(const Ref<GameObject>& object) const
{
    if (!object)
        return {};
    Ref<Cells>* cells = objectCells->Find(object);
    return cells != nullptr ? *cells : Ref<Cells>();
}

bool PathGridEditor::IsDrawMode() const
{
    // Having no mode counts as not drawing.
    return currentMode && currentMode->kind != PaintKinds::kErase;
}

bool PathGridEditor::IsObjectCell(int32_t index)
{
    for (int32_t slot = 0; slot < 3; ++slot)
        if (ObjectOwnsCell(index, ObjectAt(slot)))
            return true;
    return false;
}

bool PathGridEditor::ObjectOwnsCell(int32_t index, Ref<GameObject> object)
{
    const Ref<Cells> cells = ConnectorCellsOf(object);
    return cells && cells->Contains(index);
}

// With anyOnly the scan stops at the first marker, so the result is 0 or 1 and not the full count.
int32_t PathGridEditor::CountMarkersOf(Ref<GameObject> object, bool anyOnly)
{
    const Ref<Cells> cells = ConnectorCellsOf(object);
    if (!cells)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < cells->Count(); ++i)
        if (markers->ContainsKey((*cells)[i]))
        {
            ++count;
            if (anyOnly)
                return 1;
        }
    return count;
}

int32_t PathGridEditor::PaintedCellCount(Ref<GameObject> object)
{
    const Ref<Cells> cells = ConnectorCellsOf(object);
    if (!cells)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < cells->Count(); ++i)
        count += IsPainted((*cells)[i]) ? 1 : 0;
    return count;
}

// PaintedCellCount is 0 for an empty slot as well, so the answer is false only when all three
// slots hold an object with a painted connector.
bool PathGridEditor::AnyObjectUnconnected()
{
    for (int32_t slot = 0; slot < 3; ++slot)
        if (PaintedCellCount(ObjectAt(slot)) == 0)
            return true;
    return false;
}

// An object with a marker still on one of its connectors is not connected, even if another
// connector is painted. Otherwise the first painted connector in footprint order is given. On
// failure cell is (0, 0), which is also a real cell, so the result has to be checked.
bool PathGridEditor::GetConnectedCell(Ref<GameObject> object, Vector2Int& cell)
{
    cell = Vector2Int{0, 0};
    const Ref<Cells> cells = ConnectorCellsOf(object);
    if (!cells)
        return false;
    for (int32_t i = 0; i < cells->Count(); ++i)
        if (markers->ContainsKey((*cells)[i]))
            return false;
    for (int32_t i = 0; i < cells->Count(); ++i)
        if (IsPainted((*cells)[i]))
        {
            cell = CellOf((*cells)[i]);
            return true;
        }
    return false;
}

// A negative show lets the grid decide: markers appear while none of the object's connectors is
// painted. Zero hides them and a positive value shows them. blockedCells is kept as the opposite,
// with connectors blocked while hidden and free while shown. The result reports changes to
// markers, not to blockedCells.
bool PathGridEditor::RefreshMarkersOf(Ref<GameObject> object, int32_t show)
{
    const Ref<Cells> cells = ConnectorCellsOf(object);
    if (!cells)
        return false;
    const bool shown = show < 0 ? PaintedCellCount(object) == 0 : show != 0;
    bool changed = false;
    for (int32_t i = 0; i < cells->Count(); ++i)
    {
        const int32_t index = (*cells)[i];
        if (!shown)
        {
            changed |= RemoveMarker(index, false);
            blockedCells->Add(index);
        }
        else
        {
            changed |= CreateMarkerAtIndex(index, object, false);
            blockedCells->Remove(index);
        }
    }
    return changed;
}

bool PathGridEditor::RefreshObjectMarkers()
{
    bool changed = false;
    for (int32_t slot = 0; slot < 3; ++slot)
        changed |= RefreshMarkersOf(ObjectAt(slot));
    // The |= runs the call for each slot even after one has changed; a short-circuiting || would
    // leave later objects stale.
    return changed;
}

int32_t PathGridEditor::PaintedNeighbourCount(int32_t column, int32_t row) const
{
    int32_t count = 0;
    count += IsPaintedCell(Vector2Int{column - 1, row}) ? 1 : 0;
    count += IsPaintedCell(Vector2Int{column + 1, row}) ? 1 : 0;
    count += IsPaintedCell(Vector2Int{column, row - 1}) ? 1 : 0;
    count += IsPaintedCell(Vector2Int{column, row + 1}) ? 1 : 0;
    return count;
}

int32_t PathGridEditor::MarkerNeighbourCount(int32_t column, int32_t row) const
{
    const int32_t index = column + row * kWidth;
    int32_t count = 0;
    for (int32_t neighbour : {index - 1, index + 1, index - kWidth, index + kWidth})
        count += markers->ContainsKey(neighbour) ? 1 : 0;
    return count;
}

// Works out which cells the edited object and its linked objects take up. The edited object goes
// first, so on an overlap its marker is the one that stays. Only objectCells is emptied here;
// markers and blockedCells are added to as they stand.
void PathGridEditor::BuildFootprints()
{
    using namespace PathGridEditorFootprint;
    objectCells->Clear();
    if (!editedObject)
        return;
    Ref<Cells> own = ScriptRuntime::New<Cells>();
    objectCells->set_Item(editedObject, own);
    const Vector3 position = editedObject->get_transform()->get_position();
    const Vector2Int anchor = WorldToCell(position.x - kAnchorShift, position.y);
    for (int32_t i = 0; i < kSize; ++i)
    {
        const int32_t column = anchor.m_X + kColumns[i];
        const int32_t row = anchor.m_Y + kRows[i];
        // Cells beyond the edge are dropped, so an object there has fewer connectors: with the
        // anchor in column 0 and the rows inside, the two connectors in column -1 are skipped and
        // six remain.
        if (!InBounds(column, row))
            continue;
        const int32_t index = CellIndex(column, row);
        if (kConnector[i])
        {
            CreateMarker(column, row, index, editedObject, false);
            own->Add(index);
        }
        else
            blockedCells->Add(index);
    }
    for (const Ref<GameObject>& linked : {firstLinked, secondLinked})
        if (linked)
            AddLinkedFootprint(linked, linked->GetComponent<LevelObjectIdentity>());
    // Runs on both sides of Revalidate: first to hide the markers of objects that are already
    // connected, then to match the grid as it stands afterwards.
    RefreshObjectMarkers();
    Revalidate();
    RefreshObjectMarkers();
}

// Chooses a ring of eight cells by the linked object's turn, then sorts each cell: one that
// appears in the stored path of another referring object is blocked, and the others become
// connectors of linked.
void PathGridEditor::AddLinkedFootprint(Ref<GameObject> linked, Ref<LevelObjectIdentity> component)
{
    using namespace PathGridEditorFootprint;
    // Objects that refer to this one besides the edited object: cells their stored paths use are taken.
    Ref<System::Collections::Generic::List<LevelObjectIdentity>> claimants =
        ScriptRuntime::New<System::Collections::Generic::List<LevelObjectIdentity>>();
    const Ref<LevelObjectIdentity> own = editedObject ? editedObject->GetComponent<LevelObjectIdentity>() : nullptr;
    if (component && levelRegistry)
        if (Ref<LevelObjectRecord> record = levelRegistry->Find(component->get_Id()))
            for (const auto& list : {record->firstReferences, record->secondReferences})
                for (int32_t i = 0; i < list->Count(); ++i)
                {
                    const Ref<LevelObjectIdentity> claimant = (*list)[i];
                    // The edited object is left out because its stored path is the one being
                    // edited; counting it would block the very cells that path attaches to. An
                    // object in both reference lists is taken once.
                    if (claimant && claimant.Get() != own.Get() && !claimants->Contains(claimant))
                        claimants->Add(claimant);
                }
    Ref<Cells> cells = ScriptRuntime::New<Cells>();
    objectCells->set_Item(linked, cells);

    Ref<QuarnEngine::Transform> transform = linked->get_transform();
    Vector3 point = transform->get_position();
    if (Ref<LevelObjectAttachment> attachment = linked->GetComponent<LevelObjectAttachment>())
        point = point + attachment->GetWorldOffset();
    const float z = transform->get_localEulerAngles().z;
    // u is the turn within a quarter circle, g within a half. z = 80 gives u = 80 and g = 80: u is
    // above 75, so aligned, and g lies between 15 and 165, so vertical. z = 170 gives u = 80 and g
    // = 170: aligned and horizontal. z = 45 is diagonal.
    const float u = std::fabs(std::fmod(z, 90.0f));
    const float g = std::fabs(std::fmod(z, 180.0f));
    const bool axisAligned = u < kAxisTolerance || u > 90.0f - kAxisTolerance;
    const int32_t(*ring)[2] = kDiagonal;
    Vector2Int base{};
    if (axisAligned && g > kAxisTolerance && g < 180.0f - kAxisTolerance)
    {
        ring = kVertical;
        base = WorldToCell(point.x - kHalfCell, point.y - kHalfCell);
    }
    else if (axisAligned)
    {
        ring = kHorizontal;
        base = WorldToCell(point.x - kHalfCell, point.y + kHalfCell);
    }
    else
    {
        base = WorldToCell(point.x, point.y);
        // The diagonal ring leaves out its base cell, so that cell is blocked here. The other two
        // rings contain their base as the first offset.
        blockedCells->Add(CellIndex(base.m_X, base.m_Y));
    }
    for (int32_t i = 0; i < kRingSize; ++i)
    {
        const int32_t column = base.m_X + ring[i][0];
        const int32_t row = base.m_Y + ring[i][1];
        if (!InBounds(column, row))
            continue;
        const int32_t index = CellIndex(column, row);
        bool claimed = false;
        // Stops at the first claimant whose stored path contains the cell. A claimant without a
        // store or without a cell list claims nothing.
        for (int32_t c = 0; c < claimants->Count() && !claimed; ++c)
            if (Ref<PathCellStore> store = (*claimants)[c]->get_gameObject()->GetComponent<PathCellStore>())
                claimed = store->cells && store->cells->Contains(index);
        if (claimed)
            blockedCells->Add(index);
        else
        {
            CreateMarker(column, row, index, linked, false);
            cells->Add(index);
        }
    }
}

// Lets script-side sets and delegates drive PathCellWalk: visited serves as the marks and visitor
// as the visit call. visited must not be null. visitor may be, in which case nothing ends the walk
// early and the reached cells are simply collected.
void PathGridEditor::Walk(Ref<BoolGrid> grid, Vector2Int cell, Vector2Int previous, Ref<CellSet> visited,
                          Ref<CellVisitor> visitor, int32_t depth)
{
    if (depth > kMaxWalkDepth)
        return;
    struct SetMarks
    {
        CellSet& set;
        bool Add(int32_t index) { return set.Add(index); }
    };
    const Ref<System::Collections::Generic::List<bool>> cells = grid->get_Cells();
    // Points straight into the list's storage, so the visitor must not resize the grid's cells
    // during the walk. An empty list gets a null pointer, since it has no element 0.
    const PathCellWalk::Cells flags{cells->Count() > 0 ? &(*cells)[0] : nullptr, grid->get_ColumnCount(),
                                    grid->get_RowCount(), cells->Count()};
    SetMarks marks{*visited};
    const auto visit = [&visitor](Vector2Int at, int32_t atDepth) { return visitor && visitor->Invoke(at, atDepth); };
    PathCellWalk::Walk(flags, cell, previous, marks, visit, depth, kMaxWalkDepth);
}

// The result borrows the grid's storage and does not own it: use it for a walk at once and do not
// keep it across a change of grid.
PathCellWalk::Cells PathGridEditor::PaintedFlags() const
{
    const Ref<System::Collections::Generic::List<bool>> cells = grid->get_Cells();
    return PathCellWalk::Cells{cells->Count() > 0 ? &(*cells)[0] : nullptr, grid->get_ColumnCount(),
                               grid->get_RowCount(), cells->Count()};
}

PathCellMarks& PathGridEditor::BeginReached()
{
    // There is one set of marks for the whole editor, so starting a new walk forgets what the
    // previous one reached. Results have to be read before the next call.
    m_Reached.Begin(grid->get_Cells()->Count());
    return m_Reached;
}

void PathGridEditor::Clear()
{
    if (!grid)
        grid = ScriptRuntime::New<BoolGrid>(kHeight, kWidth);
    else
        grid->Fill(false);
    editedObject = nullptr;
    editedLink = nullptr;
    // Released and not emptied, so another holder of the same list keeps its contents.
    paintedCells = nullptr;
    firstLinked = nullptr;
    secondLinked = nullptr;
    objectCells->Clear();
    blockedCells->Clear();
    // Drops the records only; the marker objects themselves are destroyed below as children of
    // markerParent. Tiles are handled the same way through tileParent.
    markers->Clear();
    openEnds->Clear();
    if (markerParent)
        Ostrevan::PoolExtensions::DestroyChildrenImmediate(markerParent);
    tiles->Clear();
    if (tileParent)
        Ostrevan::PoolExtensions::DestroyChildren(tileParent);
}

// The selection may hold a component or a game object, and either leads to the PathCellStore on
// that object. Null covers no selection, another kind of selected value and an object without a
// store.
Ref<PathCellStore> PathGridEditor::SelectedStore()
{
    if (!selection)
        return {};
    const Ref<System::Object> selected = selection->get_Selected();
    if (Ref<QuarnEngine::Component> component = ScriptRuntime::As<QuarnEngine::Component>(selected))
        return component ? component->get_gameObject()->GetComponent<PathCellStore>() : Ref<PathCellStore>();
    if (Ref<GameObject> object = ScriptRuntime::As<GameObject>(selected))
        return object ? object->GetComponent<PathCellStore>() : Ref<PathCellStore>();
    return {};
}

Ref<System::Object> PathGridEditor::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> PathGridEditor::Initialize()
{
    // The lookups are gathered in one set and yielded together. The code after the yield reads the
    // resolved fields, so it must not move above it.
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(Ostrevan::Singleton<PathGridEditor>::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelEditor>(this, modeSwitch));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<GameCamera>(this, pointerProjector));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<UiHitTester>(this, uiHitTester));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<StateBroadcaster>(this, broadcaster));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<PointerInputController>(this, inputController));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<Session::SelectionManager>(this, selection));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelRegistry>(this, levelRegistry));
    co_yield Ostrevan::RoutineSet::Complete(steps);

    if (inputController)
    {
        // The delegates are kept in members because Unsubscribe has to pass the same ones to the
        // remove calls.
        m_OnInputAction = System::Action<int32_t, InputAction, InputPhase>::Bind<&PathGridEditor::HandleInputAction>(this);
        m_OnTap = System::Action<int32_t, Vector2, Vector2>::Bind<&PathGridEditor::HandlePointerEvent>(this);
        inputController->add_ActionTriggered(m_OnInputAction);
        inputController->add_Tapped(m_OnTap);
    }
    if (modeSwitch)
    {
        m_OnModeChanged =
            System::Action<EditorToolMode, EditorToolMode>::Bind<&PathGridEditor::HandleModeChanged>(this);
        modeSwitch->add_ModeChanged(m_OnModeChanged);
    }
    if (broadcaster)
    {
        m_OnStateEvent = System::Action<LevelState, LevelState>::Bind<&PathGridEditor::HandleStateEvent>(this);
        broadcaster->add_Event1(m_OnStateEvent);
    }
    // In a level the player builds, one tile and one marker wait in their pools so the first stroke
    // spawns without making a pool.
    if (Ostrevan::Singleton<LevelSelection>::DoesInstanceExist())
        if (ScriptRuntime::As<UserLevelEntry>(LevelSelection::get_Instance()->get_SelectedLevel()))
        {
            Ostrevan::ObjectPoolController::Instantiate(markerPrefab, Ref<QuarnEngine::Transform>());
            Ostrevan::ObjectPoolController::Instantiate(tilePrefab, Ref<QuarnEngine::Transform>());
        }
}

// Tests each delegate as well as its source, because deactivation can come before Initialize has
// reached the binding.
void PathGridEditor::Unsubscribe()
{
    if (inputController)
    {
        if (m_OnInputAction)
            inputController->remove_ActionTriggered(m_OnInputAction);
        if (m_OnTap)
            inputController->remove_Tapped(m_OnTap);
    }
    if (broadcaster && m_OnStateEvent)
        broadcaster->remove_Event1(m_OnStateEvent);
    if (modeSwitch && m_OnModeChanged)
        modeSwitch->remove_ModeChanged(m_OnModeChanged);
}

void PathGridEditor::OnDeactivate()
{
    Unsubscribe();
    Ostrevan::Singleton<PathGridEditor>::OnDeactivate();
}

void PathGridEditor::HandleStateEvent(LevelState previous, LevelState current)
{
    if (!modeSwitch || modeSwitch->get_Mode() != EditorToolMode::Paths)
        return;
    // Leaves path editing as soon as the level leaves the stopped state. Only the mode is changed
    // here; the next Update notices it and stores the path.
    if (previous == LevelState::kStopped && current != LevelState::kStopped)
        modeSwitch->set_Mode(EditorToolMode::Objects);
}

// Remembers the store that is selected at the moment of the switch, since Update reacts later and
// the selection may be gone by then. When nothing suitable is selected, the store remembered
// earlier is kept.
void PathGridEditor::HandleModeChanged(EditorToolMode previous, EditorToolMode current)
{
    if (Ref<PathCellStore> store = SelectedStore())
        m_SelectedAtModeChange = store;
}

void PathGridEditor::HandleInputAction(int32_t controller, InputAction action, InputPhase phase)
{
    if (!modeSwitch || modeSwitch->get_Mode() != EditorToolMode::Paths)
        return;
    if (action != InputAction::Secondary || phase != InputPhase::Pressed)
        return;
    // A secondary press during a stroke cancels only the stroke; it takes another press, with no
    // drag running, to leave the mode.
    if (isDragging)
        CancelStroke();
    else
        modeSwitch->set_Mode(EditorToolMode::Objects);
}

void PathGridEditor::HandlePointerEvent(int32_t button, Vector2 pressPosition, Vector2 releasePosition)
{
    if (!modeSwitch || modeSwitch->get_Mode() != EditorToolMode::Paths)
        return;
    // A tap can cancel a stroke but does not leave the mode; that is left to HandleInputAction.
    if (button == PointerButtons::kSecondary && isDragging)
        CancelStroke();
}

void PathGridEditor::Update()
{
    if (!modeSwitch || !Ostrevan::DependencyReadiness::IsDependencyReady(this, modeSwitch))
        return;
    const EditorToolMode mode = modeSwitch->get_Mode();
    // Compares with the mode of the last handled change, so switches that cancel out between two
    // updates, such as Paths to Objects and back, neither store nor reload the path.
    if (mode == lastMode)
        return;
    // The live selection comes first and the store remembered by HandleModeChanged is the
    // fallback. It is forgotten right after, so a later switch cannot pick up an outdated object.
    Ref<PathCellStore> selected = SelectedStore();
    if (!selected)
        selected = m_SelectedAtModeChange;
    m_SelectedAtModeChange = nullptr;
    if (lastMode == EditorToolMode::Paths)
    {
        // Has to come before Clear, which wipes the grid and drops the list of painted cells.
        if (selected)
            Store(selected);
        if (Ostrevan::Singleton<EditorInteractionState>::DoesInstanceExist())
            EditorInteractionState::get_Instance()->CloseContextMenu();
        Clear();
    }
    lastMode = mode;
    if (mode == EditorToolMode::Paths && selected)
    {
        // Set before Load, because SyncTile and SpawnMarker create nothing while visuals are
        // suppressed.
        suppressVisuals = false;
        Load(selected);
        selected->SetPathChildrenActive(false);
    }
}
} // namespace Brenvik
