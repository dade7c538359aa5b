/*
 * Keeps one terrain layer as typed cells and derives decoration pieces and collision shapes from
 * them. Initialisation first awaits the base class, then reads the cells back from the pieces
 * already under pieceContainer. After that, RefillRegion replaces the pieces of a region by the
 * fill rules and retraces the shapes of the whole layer; it reads cell types but does not change
 * them. The queries at the end treat a grid whose cells are not built yet as empty.
 */
#include "Game/EditorTerrain/TerrainGrid.h"

#include "Game/Decoration/Palettes/PaletteEntry.h"
#include "Game/Decoration/Palettes/PaletteSpriteSelector.h"
#include "Game/Decoration/Palettes/SpritePalette.h"
#include "Game/Decoration/Palettes/SpriteSize.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainGridRegistry.h"
#include "Game/EditorTerrain/TerrainOutlineBuilder.h"
#include "Game/LevelLoading/NamedCloneFactory.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/PhysicsComponents/TerrainShape.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Brenvik
{
namespace TerrainGridCpp
{
using QuarnEngine::Vector2Int;
using QuarnEngine::Vector3;
using Points = System::Collections::Generic::List<Vector2>;

constexpr float kGridCell = LevelArea::kCellSize;
// Shape points sit this far inside the cells' edges, so neighbouring shapes' colliders never overlap.
constexpr float kInset = 0.005f;
// How close to a grid line a point counts as on it, in world units.
constexpr float kLineTolerance = 0.001f;

// A vector of almost no length gives zero instead of a huge quotient, so coinciding outline points
// add nothing to a corner's normal.
Vector2 Normalised(Vector2 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-5f ? Vector2{v.x / length, v.y / length} : Vector2{0.0f, 0.0f};
}

bool Approximately(Vector3 a, Vector3 b)
{
    return QuarnEngine::Mathf::Approximately(a.x, b.x) && QuarnEngine::Mathf::Approximately(a.y, b.y) &&
           QuarnEngine::Mathf::Approximately(a.z, b.z);
}
} // namespace TerrainGridCpp
using namespace TerrainGridCpp;

void TerrainGrid::Ctor()
{
    // With this default list alone, a refill removes pieces and places none, because filling
    // starts at the second rule.
    fillRules = ScriptRuntime::New<System::Collections::Generic::List<TerrainFillRule>>();
    fillRules->Add(TerrainFillRule{1, System::String::FromUtf8(kDefaultGroupName)});
    alignMultiCellPieces = true;
    buildShapes = true;
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> TerrainGrid::OnInitialize()
{
    return Initialize();
}

// The cells do not exist until the base class's step has finished, so code that runs earlier has
// to cope with a null store.
Ref<System::Collections::IEnumerator> TerrainGrid::Initialize()
{
    PrewarmPiecePool();
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    BuildFromChildren();
}

void TerrainGrid::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    if (!System::String::IsNullOrEmpty(gridName.Get()))
        TerrainGridRegistry::get_Instance()->Register(gridName, this);
}

void TerrainGrid::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    if (TerrainGridRegistry::DoesInstanceExist())
        TerrainGridRegistry::get_Instance()->Unregister(gridName);
}

// Reads the palettes from the prefab itself, so no piece has to be spawned. The result is null
// without a prefab or without the selector on it, and callers check for that.
Ref<PaletteSpriteSelector> TerrainGrid::Catalogue()
{
    return piecePrefab ? piecePrefab->GetComponent<PaletteSpriteSelector>() : Ref<PaletteSpriteSelector>();
}

void TerrainGrid::PrewarmPiecePool()
{
    Ref<LevelSource> level = QuarnEngine::Object::FindObjectOfType<LevelSource>();
    Ref<PaletteSpriteSelector> catalogue = Catalogue();
    if (!level || !level->IsEditorLevel() || !catalogue)
        return;
    // One instance of each prefab, handed straight back: the pool then holds it for the first paint.
    for (int32_t g = 0; g < catalogue->palettes->Count(); ++g)
    {
        Ref<SpritePalette> group = (*catalogue->palettes)[g];
        for (int32_t i = 0; group && i < group->entries->Count(); ++i)
            if (Ref<PaletteEntry> item = (*group->entries)[i]; item && item->prefab)
                Ostrevan::ObjectPoolController::Destroy(
                    Ostrevan::ObjectPoolController::Instantiate(item->prefab, Ref<QuarnEngine::Transform>()));
    }
}

void TerrainGrid::BuildFromChildren()
{
    cells = ScriptRuntime::New<TerrainCells>(LevelArea::kColumns, LevelArea::kRows);
    // The builder is made for this very store and Trace takes no cells, so replacing the store
    // means making a new builder too.
    if (buildShapes)
        outlineBuilder = ScriptRuntime::New<TerrainOutlineBuilder>(cells);
    const Vector2 origin = TerrainCells::get_Origin();
    const int32_t count = pieceContainer ? pieceContainer->get_childCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<QuarnEngine::Transform> child = pieceContainer->GetChild(i);
        Ref<PaletteSpriteSelector> piece = child->get_gameObject()->GetComponent<PaletteSpriteSelector>();
        if (!piece)
            continue;
        const Vector3 position = child->get_position();
        // Offsets from the level's corner are divided by the cell size and truncated: x = -131.5
        // gives 6.5 / 3 = 2.17, so column 2.
        const int32_t column = static_cast<int32_t>((position.x - origin.x) / kGridCell);
        const int32_t row = static_cast<int32_t>((position.y - origin.y) / kGridCell);
        Ref<SpriteSize> footprint = child->get_gameObject()->GetComponentInChildren<SpriteSize>(true);
        // The size counts cells. A piece without a footprint gets zero, so the loops below never
        // run and it marks nothing.
        const Vector2 size = footprint ? footprint->GetSize() : Vector2{0.0f, 0.0f};
        // A fractional size takes the cell it reaches into: 1.5 wide covers two columns. Types are
        // the palette index plus one, since 0 means empty, so palette 0 is stored as type 1. Where
        // pieces overlap, the later child wins.
        for (int32_t r = 0; static_cast<float>(r) < size.y; ++r)
            for (int32_t c = 0; static_cast<float>(c) < size.x; ++c)
                if (cells->Contains(column + c, row + r)) // a piece reaching past the grid is clipped
                    cells->set_Item(column + c, row + r,
                                    TerrainCell{c == 0 && r == 0 ? child->get_gameObject() : Ref<QuarnEngine::GameObject>(),
                                                piece->paletteIndex + 1});
    }
    RecomputeBounds();
}

// Finds the box around all occupied cells, in cell units and not world units: a lone cell (4, 2)
// gives centre (4.5, 2.5) and size (1, 1). A layer without occupied cells gets default bounds.
void TerrainGrid::RecomputeBounds()
{
    if (!cells)
        return;
    const QuarnEngine::Bounds old = cells->occupiedBounds;
    QuarnEngine::Bounds bounds{};
    bool empty = true;
    const int32_t width = cells->get_Width();
    const int32_t height = cells->get_Height();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
        {
            if (cells->TypeAt(column, row) == 0)
                continue;
            QuarnEngine::Bounds box{};
            box.Ctor(Vector3{column + 0.5f, row + 0.5f, 0.0f}, Vector3{1.0f, 1.0f, 0.0f});
            // The first box replaces the default bounds; encapsulating it would stretch the result
            // to the grid's origin.
            if (empty)
                bounds = box;
            else
                bounds.Encapsulate(box);
            empty = false;
        }
    cells->occupiedBounds = bounds;
    // The new bounds are already stored here; only the notification is skipped when nothing
    // noticeable changed.
    if (Approximately(bounds.get_center(), old.get_center()) && Approximately(bounds.get_size(), old.get_size()))
        return;
    NotifyChanged();
}

// Only pieces anchored inside the region are removed, so it must hold the anchor of each piece
// that is to be replaced.
void TerrainGrid::RefillRegion(int32_t column, int32_t row, int32_t columns, int32_t rows)
{
    if (!cells)
        return;
    // The region is clipped to the grid: column -2 with 5 columns leaves columns 0 to 2. One
    // wholly outside makes an empty range, and the loops do nothing.
    const int32_t c0 = std::max(column, 0);
    const int32_t r0 = std::max(row, 0);
    const int32_t c1 = std::min(column + columns, cells->get_Width());
    const int32_t r1 = std::min(row + rows, cells->get_Height());
    for (int32_t r = r0; r < r1; ++r)
        for (int32_t c = c0; c < c1; ++c)
        {
            TerrainCell cell = cells->get_Item(c, r);
            if (!cell.instance)
                continue;
            Ostrevan::ObjectPoolController::DestroyImmediate(cell.instance);
            // Only the piece is forgotten, so no cell points at an object given back to the pool.
            // The type stays, because the fill below chooses pieces by it.
            cell.instance = Ref<QuarnEngine::GameObject>();
            cells->set_Item(c, r, cell);
        }
    {
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        // The first rule names the layer's own type and never fills.
        for (int32_t i = 1; i < fillRules->Count(); ++i)
            FillRegionWithPieces((*fillRules)[i], c0, r0, c1 - c0, r1 - r0);
        batch.Dispose();
    }
    // Runs over the whole layer, because an outline can reach far beyond the region that changed.
    RebuildShapes();
}

// Fills greedily: each footprint size, largest first, goes wherever it still fits, and smaller
// ones take what is left. With sizes 2x2 and 1x1, a free 4x4 block starting at even coordinates
// takes four large pieces and no small ones.
void TerrainGrid::FillRegionWithPieces(const TerrainFillRule& rule, int32_t c0, int32_t r0, int32_t w, int32_t h)
{
    Ref<PaletteSpriteSelector> catalogue = Catalogue();
    int32_t groupIndex = -1;
    for (int32_t g = 0; catalogue && g < catalogue->palettes->Count(); ++g)
    {
        Ref<SpritePalette> group = (*catalogue->palettes)[g];
        if (group && System::String::Equals(group->name.Get(), rule.groupName.Get()))
        {
            groupIndex = g;
            break;
        }
    }
    // A missing catalogue ends up here as well, since the search loop never ran, so the code below
    // can use it without a check.
    if (groupIndex < 0)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "Terrain grid '" + (gridName ? gridName->ToUtf8() : std::string()) + "': no piece group named '" +
            (rule.groupName ? rule.groupName->ToUtf8() : std::string()) + "' for terrain type " +
            std::to_string(rule.type)));
        return;
    }
    Ref<SpritePalette> group = (*catalogue->palettes)[groupIndex];
    std::vector<Vector2> footprints;
    for (int32_t i = 0; i < group->entries->Count(); ++i)
    {
        Ref<PaletteEntry> item = (*group->entries)[i];
        const Vector2 size = SpriteSize::OfPrefab(item ? item->prefab : Ref<QuarnEngine::GameObject>());
        // Entries that share a size count once, as each size needs just one pass over the region.
        if (std::none_of(footprints.begin(), footprints.end(),
                         [size](Vector2 f) { return f.x == size.x && f.y == size.y; }))
            footprints.push_back(size);
    }
    // Larger areas come first, and of equal areas the more compact shape: 2x2 (4 + 4 = 8) goes
    // before 4x1 (16 + 1 = 17). The stable sort keeps palette order for full ties such as 1x2 and
    // 2x1.
    std::stable_sort(footprints.begin(), footprints.end(), [](Vector2 a, Vector2 b) {
        const float areaA = a.x * a.y;
        const float areaB = b.x * b.y;
        if (areaA != areaB)
            return areaA > areaB;
        return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y;
    });
    // The used cells are tracked for one rule at a time; cells of another type are refused by
    // CanPlacePiece anyway.
    usedCells.clear();
    const Vector2 origin = TerrainCells::get_Origin();
    for (const Vector2 footprint : footprints)
    {
        // Cells are reserved whole while the scale keeps the exact size: a piece 1.5 wide reserves
        // two columns and is scaled to 1.5.
        const int32_t pw = static_cast<int32_t>(std::ceil(footprint.x));
        const int32_t ph = static_cast<int32_t>(std::ceil(footprint.y));
        if (pw <= 0 || ph <= 0)
            continue; // an item without a footprint covers nothing
        for (int32_t r = r0; r < r0 + h; ++r)
            for (int32_t c = c0; c < c0 + w; ++c)
            {
                // Pieces taller than one cell start on even rows, wider ones on even columns.
                // Parity is taken from grid coordinates, not from the region's corner, so refills
                // of different regions keep the same pattern.
                if (alignMultiCellPieces && ((ph > 1 && (r & 1) != 0) || (pw > 1 && (c & 1) != 0)))
                    continue;
                if (cells->TypeAt(c, r) != rule.type || !CanPlacePiece(c, r, pw, ph, rule.type))
                    continue;
                MarkCellsUsed(c, r, pw, ph);
                Ref<QuarnEngine::GameObject> placed = NamedCloneFactory::Spawn(piecePrefab);
                Ref<QuarnEngine::Transform> transform = placed->get_transform();
                transform->SetParent(pieceContainer, true);
                if (Ref<PaletteSpriteSelector> piece = placed->GetComponent<PaletteSpriteSelector>())
                    piece->paletteIndex = groupIndex;
                // The lower-left corner is set in world space, so cell (4, 2) goes to (-126, -72).
                // Then z is zeroed in the container's space, which puts the piece at the
                // container's depth.
                transform->set_position(Vector3{origin.x + kGridCell * c, origin.y + kGridCell * r, 0.0f});
                Vector3 local = transform->get_localPosition();
                local.z = 0.0f;
                transform->set_localPosition(local);
                transform->set_localScale(Vector3{footprint.x, footprint.y, 1.0f});
                // get_Item returns a copy, so the changed cell has to be written back. The anchor
                // stored here is what a later refill uses to find and remove the piece.
                TerrainCell cell = cells->get_Item(c, r);
                cell.instance = placed;
                cells->set_Item(c, r, cell);
                // Comes after the palette index, position and scale, so that whatever this
                // triggers finds their final values.
                if (Ref<PaletteSpriteSelector> piece = placed->GetComponent<PaletteSpriteSelector>())
                    piece->MarkDirty();
            }
    }
}

// Every covered cell must have the rule's type and be unused. The limits are the grid's, not the
// refilled region's, so a piece may extend past the region's upper or right edge.
bool TerrainGrid::CanPlacePiece(int32_t c, int32_t r, int32_t pw, int32_t ph, int32_t type)
{
    const int32_t width = cells->get_Width();
    if (r + ph > cells->get_Height() || c + pw > width)
        return false;
    for (int32_t y = r; y < r + ph; ++y)
        for (int32_t x = c; x < c + pw; ++x)
            if (cells->TypeAt(x, y) != type || usedCells.count(x + y * width) != 0)
                return false;
    return true;
}

// Uses the same index, x + y * width, as the test in CanPlacePiece; the two must stay alike.
void TerrainGrid::MarkCellsUsed(int32_t c, int32_t r, int32_t pw, int32_t ph)
{
    const int32_t width = cells->get_Width();
    for (int32_t y = r; y < r + ph; ++y)
        for (int32_t x = c; x < c + pw; ++x)
            usedCells.insert(x + y * width);
}

void TerrainGrid::RebuildShapes()
{
    if (!buildShapes || !outlineBuilder || !shapeContainer)
        return;
    // Always takes child 0, so the loop ends only because each destroyed shape leaves the
    // container at once; a deferred removal would spin here forever.
    while (shapeContainer->get_childCount() > 0)
        Ostrevan::ObjectPoolController::DestroyImmediate(shapeContainer->GetChild(0)->get_gameObject());
    outlineBuilder->Trace();
    const Vector2 origin = TerrainCells::get_Origin();
    Ref<QuarnEngine::Transform> own = get_transform();
    for (int32_t o = 0; o < outlineBuilder->outlines->Count(); ++o)
    {
        const Points& outline = *(*outlineBuilder->outlines)[o]->points;
        const int32_t n = outline.Count();
        Ref<Points> local = ScriptRuntime::New<Points>(n);
        for (int32_t i = 0; i < n; ++i)
        {
            const Vector2 p = outline[i];
            // Adding n - 1 instead of subtracting 1 keeps the index from going negative at the
            // first point. For a corner (0, 0) between (1, 0) and (0, 1), the directions are (1,
            // 0) and (0, 1) and the normal is (-1, -1), so subtracting it shifts the point 0.005
            // right and up, into the cell. This relies on outlines running clockwise around filled
            // cells.
            const Vector2 d1 = Normalised(outline[(i + n - 1) % n] - p);
            const Vector2 d2 = Normalised(outline[(i + 1) % n] - p);
            const Vector2 normal{std::min(d1.y - d2.y, 1.0f), std::min(-d1.x + d2.x, 1.0f)};
            const Vector3 world{origin.x + kGridCell * p.x - kInset * normal.x, origin.y + kGridCell * p.y - kInset * normal.y,
                                0.0f};
            // The points are given in this grid's space while the shape sits at the container's
            // local zero, so the two agree only while both spaces coincide.
            const Vector3 inGrid = own->InverseTransformPoint(world);
            local->Add(Vector2{inGrid.x, inGrid.y});
        }
        Ref<QuarnEngine::GameObject> made = NamedCloneFactory::Spawn(shapePrefab);
        made->get_transform()->SetParent(shapeContainer);
        made->get_transform()->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
        if (Ref<TerrainShape> shape = made->GetComponent<TerrainShape>())
        {
            shape->SetPolygon(local, true);
            shape->Rebuild();
        }
    }
}

// Points outside the level land on the nearest edge cell: x = 10 gives 148 / 3 = 49.33, column 49,
// while x = 500 is held at column 91. Callers therefore cannot tell from the result that a point
// was outside. Before the cells are built, the level area's dimensions are used.
QuarnEngine::Vector2Int TerrainGrid::WorldToCell(float x, float y)
{
    const Vector2 origin = TerrainCells::get_Origin();
    const float width = static_cast<float>(cells ? cells->get_Width() : LevelArea::kColumns);
    const float height = static_cast<float>(cells ? cells->get_Height() : LevelArea::kRows);
    // fmax and fmin, not clamp: a point that is not a number (level data) lands on cell 0, never beyond.
    const float cx = std::fmin(std::fmax((x - origin.x) / kGridCell, 0.0f), width - 1.0f);
    const float cy = std::fmin(std::fmax((y - origin.y) / kGridCell, 0.0f), height - 1.0f);
    return Vector2Int{static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
}

// Tests every cell that touches the point: one inside a cell, two on a grid line, four on a
// crossing. Point (3, 1) lies on a vertical line and examines cells (46, 26) and (47, 26). The
// caller's list is emptied first and keeps the examined cells afterwards.
bool TerrainGrid::AreCellsAtPointOccupied(Ref<System::Collections::Generic::List<Vector2Int>> examined, float x, float y)
{
    examined->Clear();
    // World coordinates can be tested without subtracting the origin because -138 and -78 are both
    // multiples of the cell size.
    const bool vertical = std::fabs(std::fmod(x, kGridCell)) < kLineTolerance;
    const bool horizontal = std::fabs(std::fmod(y, kGridCell)) < kLineTolerance;
    const float half = kGridCell / 2.0f;
    if (vertical && horizontal)
    {
        // Half a cell's step to each side reaches the neighbours' centres. On the level's border
        // the outer samples are clamped back, so at x = -138 column 0 is examined twice and the
        // border depends on the edge cells alone.
        examined->Add(WorldToCell(x - half, y - half));
        examined->Add(WorldToCell(x + half, y - half));
        examined->Add(WorldToCell(x - half, y + half));
        examined->Add(WorldToCell(x + half, y + half));
    }
    else if (vertical)
    {
        examined->Add(WorldToCell(x - half, y));
        examined->Add(WorldToCell(x + half, y));
    }
    else if (horizontal)
    {
        examined->Add(WorldToCell(x, y - half));
        examined->Add(WorldToCell(x, y + half));
    }
    else
        examined->Add(WorldToCell(x, y));
    for (int32_t i = 0; i < examined->Count(); ++i)
        if (!IsOccupied((*examined)[i]))
            return false;
    return true;
}

bool TerrainGrid::IsOccupied(int32_t column, int32_t row)
{
    // Contains has to come before TypeAt, which does no range check. Unlike get_Item, this logs
    // nothing for a cell outside, so callers may probe freely.
    return cells && cells->Contains(column, row) && cells->TypeAt(column, row) != 0;
}

// Gives 0 outside the grid too, so the result does not tell an outside cell from an empty one.
int32_t TerrainGrid::GetCellType(int32_t column, int32_t row)
{
    return cells && cells->Contains(column, row) ? cells->TypeAt(column, row) : 0;
}

void TerrainGrid::DrawCellGizmo(int32_t column, int32_t row, QuarnEngine::Color colour, float duration)
{
    const Vector2 origin = TerrainCells::get_Origin();
    const float x = origin.x + kGridCell * column;
    const float y = origin.y + kGridCell * row;
    const Vector3 corners[4] = {{x, y, 0.0f}, {x + kGridCell, y, 0.0f}, {x + kGridCell, y + kGridCell, 0.0f}, {x, y + kGridCell, 0.0f}};
    // The remainder joins the last corner to the first and closes the square.
    for (int i = 0; i < 4; ++i)
        QuarnEngine::Debug::DrawLine(corners[i], corners[(i + 1) % 4], colour, duration);
}
} // namespace Brenvik
