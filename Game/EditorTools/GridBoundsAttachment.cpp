/*
 * Places an object beside the painted terrain and refits its path each time a watched grid
 * changes. Initialize resolves the level sources and leads to SetUp, at once or when the level
 * start completes; SetUp finds the grids, starts listening and places the object for the first
 * time. UpdatePlacement gathers the grid data into a GridView, from which AttachedBounds and
 * PlacementFor work in cells before the result becomes world units. The ready and listening flags
 * keep the enable and disable callbacks from subscribing too early or twice.
 */
#include "Game/EditorTools/GridBoundsAttachment.h"

#include "Game/EditorTerrain/TerrainCells.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/EditorTerrain/TerrainGridRegistry.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
using QuarnEngine::Bounds;
using QuarnEngine::Mathf;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
bool IsZero(Vector3 v)
{
    return Mathf::Approximately(v.x, 0.0f) && Mathf::Approximately(v.y, 0.0f) && Mathf::Approximately(v.z, 0.0f);
}

// A missing grid or one without cells yields default bounds, so callers need no null check of
// their own.
QuarnEngine::Bounds PaintedBounds(const Ref<TerrainGrid>& grid)
{
    return grid && grid->cells ? grid->cells->occupiedBounds : Bounds{};
}
} // namespace

Ref<System::Object> GridBoundsAttachment::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> GridBoundsAttachment::Initialize()
{
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    // Missing sources are an expected case here: they are not logged, and the check after the wait
    // disables the component.
    optional.logError = false;
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<SceneStartSequencer>(this, levelStateSource, {}, optional),
                                       ResolveComponent<LevelSource>(this, levelSource, {}, optional));
    if (!levelStateSource || !levelSource || !levelSource->IsEditorLevel())
    {
        active = false;
        set_enabled(false);
        co_return;
    }
    active = true;
    shape = GetComponent<PolylinePath>();
    editorObject = GetComponent<LevelEditorObject>();
    // A start sequence that is already done is not waited for. Otherwise the bound action is kept
    // in a field so that OnDestroy can remove the same one.
    if (levelStateSource->get_State() == SequencerState::Done)
        SetUp();
    else
    {
        m_OnSetUp = System::Action<>::Bind<&GridBoundsAttachment::SetUp>(this);
        levelStateSource->add_Completed(m_OnSetUp);
    }
}

void GridBoundsAttachment::OnDestroy()
{
    if (levelStateSource && m_OnSetUp)
        levelStateSource->remove_Completed(m_OnSetUp);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void GridBoundsAttachment::SetUp()
{
    if (!TerrainGridRegistry::DoesInstanceExist())
        return;
    Ref<TerrainGridRegistry> grids = TerrainGridRegistry::get_Instance();
    primaryGrid = grids->Find(System::String::FromUtf8(kPrimaryGridName));
    if (includeSecondGrid)
        secondaryGrid = grids->Find(System::String::FromUtf8(kSecondaryGridName));
    if (!primaryGrid || (includeSecondGrid && !secondaryGrid))
        return;
    // Must be set before Listen(true), which ignores the request until the grids are known; an
    // earlier OnEnable therefore subscribes nothing.
    ready = true;
    Listen(true);
    UpdatePlacement();
}

void GridBoundsAttachment::Listen(bool listen)
{
    // Created once and reused, so removal passes the same callback object that was added.
    if (!m_OnGridChanged)
        m_OnGridChanged = Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { OnGridChanged(); });
    // Repeated requests do nothing, and only switching on needs ready; switching off is possible
    // whenever listening is set.
    if (listen == listening || (listen && !ready))
        return;
    for (const Ref<TerrainGrid>& grid : {primaryGrid, secondaryGrid})
        if (grid)
        {
            if (listen)
                grid->AddChangeListener(m_OnGridChanged);
            else
                grid->RemoveChangeListener(m_OnGridChanged);
        }
    listening = listen;
}

void GridBoundsAttachment::OnEnable()
{
    Listen(true);
}

void GridBoundsAttachment::OnDisable()
{
    Listen(false);
}

float GridBoundsAttachment::PositiveModulo(float a, float b)
{
    // fmod takes the sign of a, so a remainder whose sign differs from b's is shifted by b: for
    // (-7, 3) it is -1, which becomes 2.
    float remainder = std::fmod(a, b);
    if (remainder != 0.0f && ((remainder < 0.0f) != (b < 0.0f)))
        remainder += b;
    return remainder;
}

void GridBoundsAttachment::PutOnBackLayer()
{
    Ref<QuarnEngine::Transform> own = get_transform();
    Vector3 local = own->get_localPosition();
    // Local z is used, so the depth is relative to the parent and replaces the z that PlacementFor
    // computed.
    local.z = kBackLayerZ;
    own->set_localPosition(local);
}

Vector2 GridBoundsAttachment::Side()
{
    if (!useNegativeRight)
        return direction.get_normalized();
    const Vector3 right = get_transform()->get_right();
    return Vector2{-right.x, -right.y};
}

Bounds GridBoundsAttachment::AttachedBounds(const GridView& view)
{
    Bounds bounds = view.primary;
    // An unpainted second grid is skipped, since merging its zero-size bounds would stretch the
    // result towards their position.
    if (includeSecondGrid && view.hasSecondary && !IsZero(view.secondary.get_extents()))
    {
        Bounds merged{};
        merged.SetMinMax(Vector3::Min(bounds.get_min(), view.secondary.get_min()), Vector3::Max(bounds.get_max(), view.secondary.get_max()));
        bounds = merged;
    }
    if (useMaxBoundsWhenEmpty && IsZero(bounds.get_extents()))
        bounds.SetMinMax(Vector3{}, Vector3{view.gridSize.x, view.gridSize.y, 0.0f});
    return bounds;
}

Vector3 GridBoundsAttachment::PlacementFor(const GridView& view, const Bounds& bounds, Vector2 side)
{
    const Vector3 extents = bounds.get_extents();
    const Vector3 half{std::max({minHalfExtent.x, 0.0f, extents.x}), std::max({minHalfExtent.y, 0.0f, extents.y}),
                       std::max(0.0f, extents.z)};
    const Vector3 centre = bounds.get_center();
    // With centre (20, 10), half size (20, 10) and side (1, 0) this is (40, 10) in cells, or (120,
    // 30) in the world with zero origin and offset.
    const Vector3 cells{centre.x + half.x * side.x, centre.y + half.y * side.y, centre.z};
    return Vector3{view.origin.x, view.origin.y, 0.0f} + cells * kGridSpacing + offset;
}

void GridBoundsAttachment::FitPoints(Ref<System::Collections::Generic::List<Vector2>> points, float step, float boundsHalfHeight)
{
    if (!points || points->Count() == 0 || step == 0.0f)
        return;
    // The reach is in world units and at least four steps, so a low or empty terrain still leaves
    // the path some length.
    const float reach = std::max(boundsHalfHeight * kGridSpacing, step * 4.0f);
    // Read before the loop, which overwrites the first point too.
    const float first = (*points)[0].y;
    for (int32_t i = 0; i < points->Count(); ++i)
    {
        Vector2 point = (*points)[i];
        const float sign = point.y >= 0.0f ? 1.0f : -1.0f;
        // With first = 2 and a reach of 30, y = 2 moves to 30 and y = -2 to -30.
        const float moved = point.y - first * sign + sign * reach;
        // Rounding goes towards negative infinity: with step 3, 31.5 becomes 30 and -31.5 becomes
        // -33.
        point.y = static_cast<float>(Mathf::RoundToInt(moved - PositiveModulo(moved, step)));
        (*points)[i] = point;
    }
}

void GridBoundsAttachment::UpdatePlacement()
{
    if (!primaryGrid)
        return;
    GridView view;
    view.primary = PaintedBounds(primaryGrid);
    view.hasSecondary = static_cast<bool>(secondaryGrid);
    view.secondary = PaintedBounds(secondaryGrid);
    view.gridSize = primaryGrid->cells ? primaryGrid->cells->get_Size() : Vector2{};
    view.origin = TerrainCells::get_Origin();
    const Bounds bounds = AttachedBounds(view);
    Ref<QuarnEngine::Transform> own = get_transform();
    own->set_position(PlacementFor(view, bounds, Side()));
    PutOnBackLayer();
    if (shape)
    {
        // Read back after PutOnBackLayer, so writing it again keeps the back layer's depth. With
        // period 3, a y of 31 snaps down to 30.
        Vector3 at = own->get_position();
        at.y -= PositiveModulo(at.y, period);
        own->set_position(at);
        // The path recomputes its distances from the fitted points.
        auto fitted = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
        for (int32_t i = 0; i < shape->get_Count(); ++i)
            fitted->Add(Vector2{(*shape->points)[i].x, (*shape->points)[i].y});
        FitPoints(fitted, period, bounds.get_extents().y);
        auto route = ScriptRuntime::New<System::Collections::Generic::List<PathPoint>>();
        for (int32_t i = 0; i < fitted->Count(); ++i)
        {
            PathPoint point;
            point.Ctor((*fitted)[i].x, (*fitted)[i].y, 0.0f);
            route->Add(point);
        }
        // The route is rebuilt as a new list with the same number of points, and the path stays
        // open or closed as it was.
        shape->SetPoints(route, shape->closed);
    }
    if (editorObject)
        editorObject->RefreshPhysics();
}
} // namespace Brenvik
