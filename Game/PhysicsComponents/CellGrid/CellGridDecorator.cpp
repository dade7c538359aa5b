/*
 * Turns a closed outline into a grid of square cells, then fills the inside cells with tiles and
 * draws lines around them. Build runs the steps in a fixed order: ComputeGrid sizes the array,
 * ClassifyCells settles which cells are inside, FindBorderCells collects the edge cells, and
 * TraceOutlines and PlaceTiles read the result. The steps hand data on through the shared fields
 * origin, columns, rows, cells and borderCells. A cell is stored at the flat index column + row *
 * columns, with row 0 at the bottom. A managed exception thrown by a step is caught and logged in
 * Build.
 */
#include "Game/PhysicsComponents/CellGrid/CellGridDecorator.h"

#include "Game/Decoration/Catalogue/DecorationCatalogue.h"
#include "Game/Decoration/Catalogue/DecorationTileSet.h"
#include "Game/Decoration/Tiles/DecorationTile.h"
#include "Game/Decoration/Tiles/OutlineShape.h"
#include "Game/PhysicsComponents/CellGrid/CellFillRule.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Brenvik
{
namespace CellGridDecoratorCpp
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Remainder that a width or height may leave once whole cells are taken out: with cellSize 3, a
// width of 9.00005 still counts as three columns.
constexpr float kSizeTolerance = 0.0001f;

// Cell corners are tested this far inside the cell.
constexpr float kCornerInset = 0.001f;

// In degrees. Rounding can keep the angle sum of an outside point from being exactly 0, so a sum
// up to this size still counts as outside.
constexpr float kWindingThreshold = 0.001f;

constexpr float kOutwardPush = 0.005f;

Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text.c_str());
}

void LogError(const Ref<System::Object>& message, QuarnEngine::Object* context)
{
    QuarnEngine::Debug::LogError(message, Ref<QuarnEngine::Object>(context));
}

Vector2 Normalised(Vector2 v)
{
    return v.get_normalized();
}

// A tile size in cells, kept with the two keys that PlaceRule sorts by.
struct TileSize
{
    Vector2 size;
    float area;
    float length;
};

// The signed angles the outline's edges turn through around p, in degrees: about +-360 inside, 0 outside.
float WindingDegrees(const std::vector<Vector2>& outline, Vector2 p)
{
    // An outline without points leaves the sum at 0, so a point tested against it counts as
    // outside.
    float sum = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Vector2 a = outline[i] - p;
        // The modulo adds the closing edge from the last point back to the first.
        const Vector2 b = outline[(i + 1) % outline.size()] - p;
        // Cross and dot product give the signed angle from a to b, within -180 to 180. Seen from
        // the centre of a square each edge adds 90 degrees, or -90 if the outline runs clockwise,
        // hence 360 or -360.
        sum += QuarnEngine::Mathf::Atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * QuarnEngine::Mathf::Rad2Deg;
    }
    return sum;
}

Ref<QuarnEngine::GameObject> Spawn(const Ref<QuarnEngine::GameObject>& prefab)
{
    return Ostrevan::PoolExtensions::Instantiate(prefab, {}, {}, {}, {}, {}, Ostrevan::PoolExtensions::kActivateLikePrefab);
}
} // namespace CellGridDecoratorCpp
using namespace CellGridDecoratorCpp;

void CellGridDecorator::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    rules = ScriptRuntime::New<System::Collections::Generic::List<CellFillRule>>();
    // ClassifyCells gives plain inside cells the value 1, so this default rule already covers
    // them.
    Ref<CellFillRule> rule = ScriptRuntime::New<CellFillRule>();
    rule->value = 1;
    rule->key = Text(kDefaultSetKey);
    rules->Add(rule);
    cells = System::Array<int32_t>::New(0);
    borderCells = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
}

void CellGridDecorator::BuildOnce()
{
    if (built)
        return;
    placeTiles = true;
    // Set before Build runs, so a build that fails is not repeated from here. Build itself does
    // not look at this flag.
    built = true;
    Build();
}

void CellGridDecorator::Build()
{
    if (!shape)
        shape = GetComponent<PolylineShape>();
    try
    {
        // This return skips the reset of placeTiles below, so a request for tiles stays pending
        // until a later Build gets a valid grid.
        if (!ComputeGrid() || cells.IsNull())
            return;
        ClassifyCells();
        FindBorderCells();
        if (placeTiles)
        {
            if (outlinePrefab)
                TraceOutlines();
            PlaceTiles();
        }
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        LogError(Ref<System::Object>(failure.GetRef()), this);
    }
    // The request holds for one build. This is also reached after a caught exception, so the next
    // plain Build only recomputes the grid.
    placeTiles = false;
}

CellGridDecorator::Outline CellGridDecorator::WorldOutline()
{
    if (!shape || !shape->points)
        ScriptRuntime::ThrowNullReference();
    Outline outline;
    outline.reserve(static_cast<size_t>(shape->points->Count()));
    for (int32_t i = 0; i < shape->points->Count(); ++i)
    {
        // Dropping z here puts the outline, and with it the grid, on the world's x and y axes,
        // whatever the rotation of the object.
        const Vector3 world = shape->TransformPoint((*shape->points)[i]);
        outline.push_back({world.x, world.y});
    }
    return outline;
}

bool CellGridDecorator::ComputeGrid()
{
    const Outline outline = WorldOutline();
    // Starting from the infinities, an outline without points ends with a width of minus infinity,
    // which the finite check rejects.
    float minX = std::numeric_limits<float>::infinity();
    float minY = minX;
    float maxX = -minX;
    float maxY = -minX;
    for (const Vector2& p : outline)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const float width = maxX - minX;
    const float height = maxY - minY;
    // No points, a non-finite point or a cell size that is not positive gives no grid either: the
    // truncation to a cell count would be meaningless.
    if (!std::isfinite(width) || !std::isfinite(height) || !(cellSize > 0.0f) ||
        std::fmod(std::fabs(width), cellSize) > kSizeTolerance || std::fmod(std::fabs(height), cellSize) > kSizeTolerance)
    {
        LogError(Ref<System::Object>(Text(kGridSizeError)), this);
        return false;
    }
    // The fields change only from here on, after the checks have passed; that is what keeps the
    // old grid whole on failure.
    origin = {minX, minY};
    const Ref<System::Array<int32_t>> old = cells;
    columns = static_cast<int32_t>(width / cellSize);
    rows = static_cast<int32_t>(height / cellSize);
    cells = System::Array<int32_t>::New(columns * rows);
    // FindBorderCells only appends, so the indices of the previous grid have to go first.
    borderCells->Clear();
    // The copy goes by flat index, so a value keeps its row and column as long as the column count
    // stays the same. Cells beyond the old length start at the new array's default.
    if (old)
        for (int32_t i = 0; i < std::min(old->Length(), cells->Length()); ++i)
            (*cells)[i] = (*old)[i];
    return true;
}

void CellGridDecorator::ClassifyCells()
{
    const Outline outline = WorldOutline();
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            // An inside cell painted 2 stays 2. Once it falls outside it drops to 0, and if it is
            // inside again later it returns as 1, not 2.
            int32_t& value = (*cells)[column + row * columns];
            if (!CellInside(outline, column, row))
                value = 0;
            else if (value == 0)
                value = 1;
        }
}

// Diagonal neighbours count too: in a full 3 by 3 grid eight cells are border cells and the centre
// is not. The cell at an inner corner of the shape often touches the outside only diagonally, and
// TraceFrom must be able to step onto it to get round that corner.
void CellGridDecorator::FindBorderCells()
{
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            if ((*cells)[column + row * columns] == 0)
                continue;
            // InGrid is tested before the array is read, as a neighbour off the grid has no
            // element. A filled cell at the grid's edge is therefore a border cell.
            bool border = false;
            for (int32_t dr = -1; dr <= 1 && !border; ++dr)
                for (int32_t dc = -1; dc <= 1 && !border; ++dc)
                    border = !InGrid(row + dr, column + dc) || (*cells)[column + dc + (row + dr) * columns] == 0;
            if (border)
                borderCells->Add(column + row * columns);
        }
}

// Row comes first here, while IsCellInside takes the column first. The position must be on the
// grid, as a column that is too large would read a cell of the next row.
int32_t CellGridDecorator::GetCell(int32_t row, int32_t column)
{
    return (*cells)[column + row * columns];
}

void CellGridDecorator::SetCell(int32_t row, int32_t column, int32_t value)
{
    (*cells)[column + row * columns] = value;
}

bool CellGridDecorator::InGrid(int32_t row, int32_t column) const
{
    return row >= 0 && row < rows && column >= 0 && column < columns;
}

// Looks up the flat index alone, so the position must be on the grid; the walk in TraceFrom goes
// through Border for that reason.
bool CellGridDecorator::IsBorderCell(int32_t row, int32_t column)
{
    return borderCells->Contains(column + row * columns);
}

bool CellGridDecorator::Border(int32_t row, int32_t column)
{
    // Off the grid a flat index would name a cell of another row.
    return InGrid(row, column) && IsBorderCell(row, column);
}

// Takes the outline as it is now but the origin of the last computed grid, so the two agree only
// while the shape has not changed since then.
bool CellGridDecorator::IsCellInside(int32_t column, int32_t row)
{
    return CellInside(WorldOutline(), column, row);
}

// All four corners must be inside. The inset moves them off the cell's edges, because a cell lying
// against the outline would otherwise be tested on the line itself, where the angle sum is no
// clear answer. With origin 0 and cellSize 3, column 1 is tested at x 3.001 and 5.999.
bool CellGridDecorator::CellInside(const Outline& outline, int32_t column, int32_t row) const
{
    const float left = origin.x + cellSize * static_cast<float>(column) + kCornerInset;
    const float right = origin.x + cellSize * static_cast<float>(column + 1) - kCornerInset;
    const float bottom = origin.y + cellSize * static_cast<float>(row) + kCornerInset;
    const float top = origin.y + cellSize * static_cast<float>(row + 1) - kCornerInset;
    const Vector2 corners[] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
    // Written as a negated comparison so that a NaN sum also counts as outside.
    for (const Vector2& corner : corners)
        if (!(std::fabs(WindingDegrees(outline, corner)) > kWindingThreshold))
            return false;
    return true;
}

bool CellGridDecorator::IsInsideOutline(Vector2 point)
{
    return std::fabs(WindingDegrees(WorldOutline(), point)) > kWindingThreshold;
}

// Fills the given field on first use, from a child of that name or a new object, and empties the
// holder on each call so that a rebuild does not pile new objects on old ones.
Ref<QuarnEngine::GameObject> CellGridDecorator::Root(Ref<QuarnEngine::GameObject>& root, const char* name)
{
    if (!root)
    {
        Ref<QuarnEngine::Transform> child = get_transform()->Find(Text(name));
        if (!child)
        {
            // A decorator set up without its holder gets one.
            Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(Text(name));
            made->get_transform()->SetParent(get_transform(), false);
            child = made->get_transform();
        }
        root = child->get_gameObject();
    }
    Ostrevan::PoolExtensions::DestroyChildrenImmediate(root->get_transform());
    return root;
}

void CellGridDecorator::TraceOutlines()
{
    // The result can be dropped because the call also sets outlineRoot, which SpawnOutline uses as
    // parent.
    Root(outlineRoot, kOutlineRootName);
    // Shared by all traces of this build: a cell that one trace has passed does not start another.
    // The scan goes up from the bottom row and left to right.
    std::vector<int32_t> visited;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            const int32_t index = column + row * columns;
            if (IsBorderCell(row, column) && std::find(visited.begin(), visited.end(), index) == visited.end())
                SpawnOutline(TraceFrom(row, column, visited));
        }
}

// Walks the border counter-clockwise with the filled cells on its left, starting at the lower-left
// corner of the given cell. a and b are the current row and column, and walk is the side being
// followed. Each round either turns at the current cell, steps on to the next one, or turns into a
// cell beside that one. A single cell at origin 0 with cellSize 1 gives (0,0), (1,0), (1,1),
// (0,1).
CellGridDecorator::Outline CellGridDecorator::TraceFrom(int32_t a, int32_t b, std::vector<int32_t>& visited)
{
    enum class Walk
    {
        Down,  // along the left side, at lower-left corners
        Right, // along the bottom, at lower-right corners
        Up,    // along the right side, at upper-right corners
        Left,  // along the top, at upper-left corners
    };
    const auto visit = [&](int32_t row, int32_t column) { visited.push_back(column + row * columns); };
    const auto corner = [&](Walk walk)
    {
        const float x = static_cast<float>(b + (walk == Walk::Right || walk == Walk::Up ? 1 : 0));
        const float y = static_cast<float>(a + (walk == Walk::Up || walk == Walk::Left ? 1 : 0));
        return Vector2{origin.x + cellSize * x, origin.y + cellSize * y};
    };
    Outline points{corner(Walk::Down)};
    const Vector2 start = points.front();
    visit(a, b);
    Walk walk = Walk::Down;
    while (true)
    {
        switch (walk)
        {
        // No border cell ahead means an outer corner, so the walk turns within the same cell.
        // Otherwise the step in the if's first part happens in either case, and a border cell to
        // the left of the new one means an inner corner, so the walk goes on along that
        // neighbour's top.
        case Walk::Down:
            if (!Border(a - 1, b))
                walk = Walk::Right;
            else if (--a; Border(a, b - 1))
            {
                // This round moves two cells, and the visit after the switch marks only the last,
                // so the one in between is marked here.
                visit(a, b);
                --b;
                walk = Walk::Left;
            }
            break;
        // The remaining sides follow the same rule, each turned by a further 90 degrees.
        case Walk::Right:
            if (!Border(a, b + 1))
                walk = Walk::Up;
            else if (++b; Border(a - 1, b))
            {
                visit(a, b);
                --a;
                walk = Walk::Down;
            }
            break;
        case Walk::Up:
            if (!Border(a + 1, b))
                walk = Walk::Left;
            else if (++a; Border(a, b + 1))
            {
                visit(a, b);
                ++b;
                walk = Walk::Right;
            }
            break;
        case Walk::Left:
            if (!Border(a, b - 1))
                walk = Walk::Down;
            else if (--b; Border(a + 1, b))
            {
                visit(a, b);
                ++a;
                walk = Walk::Up;
            }
            break;
        }
        const Vector2 next = corner(walk);
        const size_t count = points.size();
        // A point that continues the last edge in the same direction replaces its end, so straight
        // runs keep only their corners: two cells side by side give four points, not six.
        if (count >= 2 &&
            QuarnEngine::Mathf::Approximately(
                Vector2::Dot(Normalised(next - points[count - 1]), Normalised(points[count - 1] - points[count - 2])), 1.0f))
            points.back() = next;
        else
            points.push_back(next);
        visit(a, b);
        // Corners are computed from whole grid positions, so coming back to the first one yields
        // the same floats and the comparison holds.
        if (static_cast<int32_t>(points.size()) >= kMaxOutlinePoints || next == start)
            break;
    }
    // The closing point repeats the first. SpawnOutline wraps around by index and needs each
    // corner once.
    if (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    return points;
}

void CellGridDecorator::SpawnOutline(const Outline& points)
{
    // Each point moves a little outwards, along the sum of the two edges' outward normals.
    Outline pushed(points);
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Neighbours are read from points, not from pushed, so a corner already moved does not
        // affect the next. Adding count before subtracting 1 keeps the unsigned index from
        // wrapping at i = 0.
        const Vector2 c = points[i];
        const Vector2 u = Normalised(points[(i + count - 1) % count] - c);
        const Vector2 v = Normalised(points[(i + 1) % count] - c);
        const Vector2 s{std::min(u.y - v.y, 1.0f), std::min(-u.x + v.x, 1.0f)};
        pushed[i] = c + s * kOutwardPush;
    }
    Ref<QuarnEngine::GameObject> outline = Spawn(outlinePrefab);
    Ref<QuarnEngine::Transform> placed = outline->get_transform();
    placed->SetParent(outlineRoot->get_transform(), false);
    placed->set_localPosition({});
    placed->set_localRotation(QuarnEngine::Quaternion::get_identity());
    Ref<OutlineShape> shapeOfOutline = outline->GetComponent<OutlineShape>();
    if (!shapeOfOutline)
        ScriptRuntime::ThrowNullReference();
    shapeOfOutline->points->Clear();
    for (const Vector2& p : pushed)
    {
        // Points are stored in the decorator's local frame, which fits the outline object only
        // while its holder has no offset, rotation or scale of its own.
        const Vector3 local = get_transform()->InverseTransformPoint({p.x, p.y, 0.0f});
        shapeOfOutline->points->Add({local.x, local.y});
    }
    shapeOfOutline->dirty = true;
    shapeOfOutline->Rebuild();
}

void CellGridDecorator::PlaceTiles()
{
    // Returns before Root empties the holder, so without a prefab earlier tiles stay in place.
    if (!tilePrefab)
        return;
    Root(tileRoot, kTileRootName);
    // Held until the method returns or throws, so the tiles of all rules are spawned within one
    // batch.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    for (int32_t i = 0; i < rules->Count(); ++i)
    {
        Ref<CellFillRule> rule = (*rules)[i];
        if (!rule)
            ScriptRuntime::ThrowNullReference();
        PlaceRule(*rule);
    }
}

void CellGridDecorator::PlaceRule(const CellFillRule& rule)
{
    Ref<DecorationCatalogue> catalogue = tilePrefab->GetComponent<DecorationCatalogue>();
    if (!catalogue || !catalogue->tileSets)
        ScriptRuntime::ThrowNullReference();
    // The first set with an equal key wins; later duplicates are not looked at.
    int32_t setIndex = -1;
    for (int32_t i = 0; i < catalogue->tileSets->Count() && setIndex < 0; ++i)
        if (Ref<DecorationTileSet> set = (*catalogue->tileSets)[i]; set && System::String::Equals(set->key.Get(), rule.key.Get()))
            setIndex = i;
    // An unknown key skips this rule only, and PlaceTiles goes on with the next.
    if (setIndex < 0)
    {
        LogError(Ref<System::Object>(Text("No tile set with the key \"" + (rule.key ? rule.key->ToUtf8() : std::string()) +
                                          "\" in the tile prefab's catalogue")),
                 this);
        return;
    }
    Ref<DecorationTileSet> set = (*catalogue->tileSets)[setIndex];
    // Entries that share a size are listed once, because placement depends on the size alone and
    // the tile is told only its set and scale.
    std::vector<TileSize> sizes;
    for (int32_t i = 0; i < set->entries->Count(); ++i)
    {
        Ref<DecorationTile> tile = DecorationTile::OfEntry((*set->entries)[i]);
        if (!tile)
            ScriptRuntime::ThrowNullReference();
        const Vector2 size = tile->GetCellSize();
        if (std::none_of(sizes.begin(), sizes.end(), [&](const TileSize& known) { return known.size == size; }))
            sizes.push_back({size, size.x * size.y, size.get_magnitude()});
    }
    // Larger areas first, so small tiles fill what is left. On equal areas the shorter diagonal
    // wins: 2 by 2 comes before 4 by 1. Equal keys, as with 1 by 2 and 2 by 1, keep the
    // catalogue's order.
    std::stable_sort(sizes.begin(), sizes.end(), [](const TileSize& l, const TileSize& r)
                     { return l.area != r.area ? l.area > r.area : l.length < r.length; });

    // Lasts for one rule. Rules for different values cannot claim the same cell, as free also
    // compares the value.
    std::vector<int32_t> occupied;
    const auto free = [&](int32_t index)
    { return (*cells)[index] == rule.value && std::find(occupied.begin(), occupied.end(), index) == occupied.end(); };
    for (const TileSize& tileSize : sizes)
    {
        const int32_t w = static_cast<int32_t>(tileSize.size.x);
        const int32_t h = static_cast<int32_t>(tileSize.size.y);
        for (int32_t k = 0; k < rows; ++k)
            for (int32_t l = 0; l < columns; ++l)
            {
                if (alignLargeTiles && ((h > 1 && std::fmod(origin.y * cellSize + static_cast<float>(k), 2.0f) != 0.0f) ||
                                        (w > 1 && std::fmod(origin.x * cellSize + static_cast<float>(l), 2.0f) != 0.0f)))
                    continue;
                // The bounds must be checked before free is called, since it reads cells by flat
                // index and a tile sticking out on the right would test cells of the next row.
                if ((*cells)[l + k * columns] != rule.value || k + h > rows || l + w > columns)
                    continue;
                bool fits = true;
                for (int32_t r = k; r < k + h && fits; ++r)
                    for (int32_t c = l; c < l + w && fits; ++c)
                        fits = free(c + r * columns);
                if (!fits)
                    continue;
                // Claiming the cells at once keeps later positions and smaller sizes off them. A
                // free strip of five cells with sizes 2 by 1 and 1 by 1, without alignment, gets
                // pairs at columns 0 and 2 and a single at column 4.
                for (int32_t r = k; r < k + h; ++r)
                    for (int32_t c = l; c < l + w; ++c)
                        occupied.push_back(c + r * columns);
                PlaceTile(setIndex, tileSize.size, k, l);
            }
    }
}

void CellGridDecorator::PlaceTile(int32_t setIndex, Vector2 size, int32_t row, int32_t column)
{
    Ref<QuarnEngine::GameObject> placed = Spawn(tilePrefab);
    Ref<DecorationTile> tile = placed->GetComponent<DecorationTile>();
    if (!tile)
        ScriptRuntime::ThrowNullReference();
    tile->setIndex = setIndex;
    Ref<QuarnEngine::Transform> transform = placed->get_transform();
    const Vector3 scale = transform->get_localScale();
    transform->SetParent(tileRoot->get_transform(), true);
    transform->set_localScale(scale);
    // The lower-left corner of the area covered: with origin (0, 0) and cellSize 3, row 1 and
    // column 2 give (6, 3).
    const Vector2 at = origin + Vector2{static_cast<float>(column), static_cast<float>(row)} * cellSize;
    transform->set_position({at.x, at.y, 0.0f});
    // World z 0 need not be the holder's plane, so local z is reset after the world position is
    // set.
    Vector3 local = transform->get_localPosition();
    local.z = 0.0f;
    transform->set_localPosition(local);
    // The scale is the size in cells, so a 2 by 1 tile gets (2, 1, 1).
    transform->set_localScale({size.x, size.y, 1.0f});
    tile->needsRefresh = true;
}
} // namespace Brenvik
