/*
 * Builds a graph over a sorted grid of tiles, searches it outward from the tile under the
 * follower, and turns the stored parent links into a route. Start must finish its steps in order:
 * sorting fixes each cell's index, linking fills the neighbour slots, the ramp rule removes some
 * of them, and only then can a search run. A search leaves cost, parentIndex and steps on the
 * cells, and HoveredOver reads these to fill pathPoints and the ribbon. ReleasedOver hands those
 * points to the follower, whose listener callbacks switch the preview off and on and start the
 * next search.
 */
#include "Libraries/Plugins/Demo/GridPathPlanner.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace OstrevanPlugins
{
using QuarnEngine::Color;
using QuarnEngine::Color32;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

namespace
{
// Heights 0, 0.3 and 0.6 are levels 0, 1 and 2.
constexpr float kLevelsPerUnit = 10.0f / 3.0f;
// The middle height, the only level ApplyRampRule treats as a ramp.
constexpr int32_t kRampLevel = 1;
// Row and column offsets of the eight neighbour slots.
constexpr int32_t kSlotOffsets[GridPathPlanner::kNeighbourSlots][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                                                       {0, 1},   {1, -1}, {1, 0},  {1, 1}};
// Indexes into kSlotOffsets: up is the row before, down the row after. The slot pointing back from
// a neighbour is the opposite one, 1 with 6 and 3 with 4, so these numbers must change together
// with the table.
constexpr int32_t kSlotUp = 1;
constexpr int32_t kSlotLeft = 3;
constexpr int32_t kSlotRight = 4;
constexpr int32_t kSlotDown = 6;
// A route step between tiles one level apart (0.3) rather than none or two.
constexpr float kStepLow = 0.2f;
constexpr float kStepHigh = 0.4f;

// Answers none for a tile without a renderer, and Tint then does nothing.
Ref<QuarnEngine::Material> MaterialOf(const Ref<GameObject>& tile)
{
    Ref<QuarnEngine::Renderer> renderer = tile->GetComponent<QuarnEngine::Renderer>();
    return renderer ? renderer->get_material() : Ref<QuarnEngine::Material>();
}
void Tint(const Ref<GameObject>& tile, Color32 colour)
{
    if (Ref<QuarnEngine::Material> material = MaterialOf(tile))
        material->set_color(Color32::op_Implicit(colour));
}
} // namespace

void GridCell::Awake()
{
    const Vector3 position = get_transform()->get_position();
    // x and z are cut toward zero while the height is rounded up, so tiles should stand exactly on
    // their grid positions. A height of 0.25 gives 0.83 and level 1, but 0.31 gives 1.03 and
    // already level 2.
    x = static_cast<int32_t>(position.x);
    level = QuarnEngine::Mathf::CeilToInt(position.y * kLevelsPerUnit);
    z = static_cast<int32_t>(position.z);
}

void GridPathPlanner::Start()
{
    ribbon = GetComponent<RibbonMesh>();
    const int32_t total = gridWidth * gridHeight;
    cellObjects = ScriptRuntime::New<ObjectList>();
    pathPoints = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    cells = ScriptRuntime::New<System::Collections::Generic::List<GridCell>>(total);
    neighbours = System::Array<System::Array<int32_t>>::New(total);

    Ref<System::Array<QuarnEngine::Object>> found = QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<GridCell>());
    std::vector<Ref<GridCell>> sorted;
    for (int32_t i = 0; found && i < found->Length(); ++i)
        if (Ref<GridCell> cell = ScriptRuntime::Cast<GridCell>((*found)[i].Get()))
            sorted.push_back(cell);
    // The scene search promises no grid order, and the rest of the class relies on index = z *
    // gridWidth + x. With a width of 32, the tile at x 1, z 1 must land at index 33.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ref<GridCell>& a, const Ref<GridCell>& b)
                     { return a->z != b->z ? a->z < b->z : a->x < b->x; });
    for (const Ref<GridCell>& cell : sorted)
        cells->Add(cell);

    // Only slot 0 is filled, with the colour of the first cell, and it has to be read before
    // RefreshReachable tints anything. RefreshReachable indexes this array with each cell's
    // colorSlot, which must stay from 0 to 5.
    baseColors = System::Array<Color32>::New(kBaseColorCount);
    if (cells->Count() > 0)
        if (Ref<QuarnEngine::Material> first = MaterialOf((*cells)[0]->get_gameObject()))
            (*baseColors)[0] = Color32::op_Implicit(first->get_color());
    // Cells beyond gridWidth * gridHeight get no index, no neighbour slots and no entry in
    // cellObjects.
    for (int32_t i = 0; i < cells->Count() && i < total; ++i)
    {
        Ref<GridCell> cell = (*cells)[i];
        cell->index = i;
        cellObjects->Add(cell->get_gameObject());
        (*neighbours)[i] = System::Array<int32_t>::New(kNeighbourSlots);
        // Reading the material gives the tile one of its own, so a tint stays on this tile.
        if (Ref<QuarnEngine::Material> material = MaterialOf(cell->get_gameObject()))
            material->set_color(material->get_color());
    }
    LinkNeighbours();
    ApplyRampRule();
    RefreshReachable();
}

// Fills each cell's eight slots with neighbour indexes, or -1 where there is no way through. The
// level test is the same in both directions, so links start out in pairs.
void GridPathPlanner::LinkNeighbours()
{
    for (int32_t i = 0; i < cellObjects->Count(); ++i)
    {
        const int32_t row = i / gridWidth;
        const int32_t column = i % gridWidth;
        System::Array<int32_t>& slots = *(*neighbours)[i];
        for (int32_t slot = 0; slot < kNeighbourSlots; ++slot)
        {
            const int32_t r = row + kSlotOffsets[slot][0];
            const int32_t c = column + kSlotOffsets[slot][1];
            const int32_t k = r * gridWidth + c;
            // The column has to be tested by itself: in a grid 32 wide, stepping right from index
            // 31 gives k = 32, a valid index that belongs to the start of the next row.
            const bool inside = c >= 0 && c < gridWidth && r >= 0 && r < gridHeight && k < cells->Count();
            slots[slot] = inside && std::abs((*cells)[k]->level - (*cells)[i]->level) <= 1 ? k : -1;
        }
    }
}

// Decides from the neighbours' levels which way each ramp runs and removes the straight links
// across it. Needs the slots from LinkNeighbours and changes them in place.
void GridPathPlanner::ApplyRampRule()
{
    auto cut = [this](int32_t from, int32_t slot)
    {
        if (from >= 0)
            (*(*neighbours)[from])[slot] = -1;
    };
    for (int32_t i = 0; i < cellObjects->Count(); ++i)
    {
        if ((*cells)[i]->level != kRampLevel)
            continue;
        System::Array<int32_t>& ramp = *(*neighbours)[i];
        const int32_t up = ramp[kSlotUp];
        const int32_t down = ramp[kSlotDown];
        // With one of the two missing there is nothing to compare, so the ramp keeps its links.
        if (up < 0 || down < 0)
            continue;
        // Levels 0 and 0 above and below mean the slope is not on this axis; levels 0 and 2 mean
        // it is, and the left and right links go instead. Each link is cut from both ends, or the
        // tile could still be entered or left one way.
        if ((*cells)[up]->level == (*cells)[down]->level)
        {
            // The ramp climbs along its row: nothing enters it from above or below.
            cut(up, kSlotDown), cut(down, kSlotUp), cut(i, kSlotUp), cut(i, kSlotDown);
            continue;
        }
        const int32_t left = ramp[kSlotLeft];
        const int32_t right = ramp[kSlotRight];
        if (left < 0 || right < 0)
            continue;
        cut(left, kSlotRight), cut(right, kSlotLeft), cut(i, kSlotLeft), cut(i, kSlotRight);
    }
}

Ref<GridCell> GridPathPlanner::CellOf(const Ref<GameObject>& tile) const
{
    return tile ? tile->GetComponent<GridCell>() : Ref<GridCell>();
}

bool GridPathPlanner::IsReachable(const Ref<GameObject>& tile) const
{
    return tile && reachable && reachable->Contains(tile);
}

Ref<GameObject> GridPathPlanner::CellUnderFollower()
{
    if (!follower || !cellObjects)
        return {};
    const Vector3 at = follower->get_transform()->get_position();
    // Rounding up means x = 3.98 falls on column 4 and x = 4.02 on column 5. Positions outside the
    // grid give no tile.
    const int32_t column = QuarnEngine::Mathf::CeilToInt(at.x);
    const int32_t row = QuarnEngine::Mathf::CeilToInt(at.z);
    const int32_t index = column + gridWidth * row;
    if (column < 0 || column >= gridWidth || row < 0 || row >= gridHeight || index >= cellObjects->Count())
        return {};
    return (*cellObjects)[index];
}

// Uses the result list as its own work queue: tiles appended during the loop are visited later in
// the same loop. On flat ground a moveRange of 1.5 lists eight tiles, four at cost 1 and four at
// about 1.41, since a second step would cost at least 2.
Ref<GridPathPlanner::ObjectList> GridPathPlanner::FindReachable(Ref<GameObject> start)
{
    Ref<ObjectList> list = ScriptRuntime::New<ObjectList>();
    Ref<GridCell> first = CellOf(start);
    if (!first)
        return list;
    // Marks the tiles found in this search. Costs left on cells by an earlier search are never
    // compared, because next->cost is read only for a marked tile.
    std::vector<char> listed(static_cast<size_t>(cellObjects->Count()), 0);
    list->Add(start);
    listed[static_cast<size_t>(first->index)] = 1;
    first->cost = 0.0f;
    first->parentIndex = -1;
    first->steps = 0;
    // Label-correcting: a cheaper way to a listed cell updates it but does not revisit its neighbours.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        Ref<GridCell> cur = CellOf((*list)[i]);
        for (int32_t slot = 0; slot < kNeighbourSlots; ++slot)
        {
            const int32_t k = (*(*neighbours)[cur->index])[slot];
            if (k < 0)
                continue;
            Ref<GridCell> next = CellOf((*cellObjects)[k]);
            const float dx = static_cast<float>(cur->x - next->x);
            const float dz = static_cast<float>(cur->z - next->z);
            const float c = cur->cost + std::sqrt(dx * dx + dz * dz);
            const bool known = listed[static_cast<size_t>(k)] != 0;
            // A tile already listed is updated only by a strictly cheaper way; a new one is taken
            // only while its cost does not exceed moveRange.
            if (known ? c >= next->cost : c > moveRange)
                continue;
            if (!known)
            {
                list->Add((*cellObjects)[k]);
                listed[static_cast<size_t>(k)] = 1;
            }
            next->parentIndex = cur->index;
            next->steps = cur->steps + 1;
            next->cost = c;
        }
    }
    // The start was needed as the first queue entry but is no destination, so it leaves the list
    // once the loop is done.
    list->RemoveAt(0);
    return list;
}

void GridPathPlanner::RefreshReachable()
{
    // The old tiles get their colours back before the new search replaces the list; afterwards
    // nothing would remember which ones were tinted. On the first call there is no list yet.
    for (int32_t i = 0; reachable && i < reachable->Count(); ++i)
        if (Ref<GridCell> cell = CellOf((*reachable)[i]))
            Tint((*reachable)[i], (*baseColors)[cell->colorSlot]);
    reachable = FindReachable(CellUnderFollower());
    const Color32 base = (*baseColors)[0];
    // Half the red and green and no blue: a base of 200, 100, 50 gives 100, 50, 0.
    const Color32 highlight{static_cast<uint8_t>(base.r / 2), static_cast<uint8_t>(base.g / 2), 0, 0};
    for (int32_t i = 0; i < reachable->Count(); ++i)
        Tint((*reachable)[i], highlight);
}

void GridPathPlanner::OnPathStarted()
{
    // Stops Update from calling HoveredOver, which would clear and refill the same pathPoints list
    // that StartFollower passed on.
    previewEnabled = false;
}

void GridPathPlanner::OnPathFinished()
{
    previewEnabled = true;
    RefreshReachable();
    if (ribbon)
        ribbon->ClearPoints();
}

void GridPathPlanner::StartFollower()
{
    if (pathPoints && follower)
        follower->StartPath(pathPoints, this);
}

void GridPathPlanner::ReleasedOver(Ref<GameObject> hit)
{
    // A disabled ribbon means the pointer was last over nothing, so no route is on show and the
    // release is ignored.
    if (ribbon && ribbon->get_enabled() && IsReachable(hit))
        StartFollower();
}

void GridPathPlanner::HoveredOver(Ref<GameObject> hit)
{
    if (!hit)
    {
        if (ribbon)
            ribbon->set_enabled(false);
        return;
    }
    // Over an object that is not reachable, the last previewed route stays as it is.
    if (!IsReachable(hit) || !ribbon)
        return;
    Ref<GridCell> cell = CellOf(hit);
    const int32_t count = cell->steps + 1;
    pathPoints->Clear();
    // The points run from the hovered tile back to the follower's tile, following the parent
    // links.
    Vector3 p = hit->get_transform()->get_position() + Vector3{0.0f, kRouteLift, 0.0f};
    pathPoints->Add(p);
    ribbon->set_enabled(true);
    ribbon->ClearPoints();
    ribbon->AddPoint(p.x, p.y, p.z);
    for (int32_t i = 1; i < count && cell->parentIndex >= 0; ++i)
    {
        Ref<GameObject> tile = (*cellObjects)[cell->parentIndex];
        cell = CellOf(tile);
        const Vector3 q = tile->get_transform()->get_position() + Vector3{0.0f, kRouteLift, 0.0f};
        // With the lift, levels 0, 1 and 2 run at about 0.1, 0.4 and 0.7, so a step of one level
        // rises by 0.3. Going from 0.1 to 0.4 the midpoint gets 0.1, and from 0.4 to 0.7 it gets
        // 0.7: the height of the tile that is not the ramp.
        const float rise = std::fabs(q.y - p.y);
        if (rise > kStepLow && rise < kStepHigh)
        {
            // A one-level step: a midpoint keeps the strip on the lower tile's height up to the edge.
            const float y = q.y < kStepLow || q.y > kStepHigh ? q.y : p.y;
            const Vector3 m{(p.x + q.x) * 0.5f, y, (p.z + q.z) * 0.5f};
            ribbon->AddPoint(m.x, m.y, m.z);
            pathPoints->Add(m);
        }
        ribbon->AddPoint(q.x, q.y, q.z);
        pathPoints->Add(q);
        p = q;
    }
}

Ref<GameObject> GridPathPlanner::UnderPointer()
{
    Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    if (!camera)
        return {};
    QuarnEngine::RaycastHit hit{};
    if (!QuarnEngine::Physics::Raycast(camera->ScreenPointToRay(QuarnEngine::Input::get_mousePosition()),
                                       ScriptRuntime::Out<QuarnEngine::RaycastHit>(hit), INFINITY))
        return {};
    Ref<QuarnEngine::Collider> collider = hit.get_collider();
    // This is the collider's own object, so a tile is only recognised when its collider and its
    // GridCell sit on the same object.
    return collider ? collider->get_gameObject() : Ref<GameObject>();
}

void GridPathPlanner::Update()
{
    // The release is handled before the hover, so it uses the route built by an earlier frame's
    // hover.
    if (QuarnEngine::Input::GetMouseButtonUp(0))
        ReleasedOver(UnderPointer());
    if (previewEnabled)
        HoveredOver(UnderPointer());
}
} // namespace OstrevanPlugins
