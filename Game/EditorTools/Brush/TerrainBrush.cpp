/*
 * Lets the pointer paint rectangles of terrain cells in the level editor. Input events move a drag
 * between two snapped corners; releasing it writes the selected type into the grid's cells,
 * collects the outline corners and refills the pieces around the change. The level editor's layer
 * decides which named grid is painted, and that grid is looked up in a registry until it is ready.
 * Changes of grid name, type, pointer cell and drag state are announced through NotifyChanged, so
 * fields must be up to date before a setter sends it.
 */
#include "Game/EditorTools/Brush/TerrainBrush.h"

#include "Game/Camera/GameCamera.h"
#include "Game/Decoration/Palettes/PaletteEntry.h"
#include "Game/Decoration/Palettes/PaletteSpriteSelector.h"
#include "Game/Decoration/Palettes/SpritePalette.h"
#include "Game/Decoration/Palettes/SpriteSize.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/EditorTerrain/TerrainGridRegistry.h"
#include "Game/EditorTerrain/TerrainOutline.h"
#include "Game/EditorTerrain/TerrainOutlineBuilder.h"
#include "Game/Input/UiHitTester.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/IAwaitable.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Brenvik
{
namespace TerrainBrushCpp
{
using Types = System::Collections::Generic::List<TerrainType>;

constexpr float kBrushCell = LevelArea::kCellSize;
// The refill block: two cells, so pieces up to 2 x 2 are rebuilt whole.
constexpr float kBlock = 2.0f * kBrushCell;
// These ids are written into the cells as they are, and erasing is simply painting with type 0.
constexpr int32_t kErase = 0;
constexpr int32_t kFirstSolid = 1;
constexpr int32_t kSecondSolid = 2;

Ref<TerrainType> MakeType(int32_t id, QuarnEngine::Color color)
{
    Ref<TerrainType> type = ScriptRuntime::New<TerrainType>();
    type->id = id;
    type->color = color;
    return type;
}
} // namespace TerrainBrushCpp

// Built on first use, which lets Ctor call it right away. The order is part of the contract: Ctor
// picks index 1 and OnRefresh index 2, so each type must stay at the position equal to its id.
Ref<TerrainBrushCpp::Types> TerrainBrush::get_Types()
{
    using namespace TerrainBrushCpp;
    if (!types)
    {
        types = ScriptRuntime::New<Types>();
        types->Add(MakeType(kErase, QuarnEngine::Color{0.8f, 0.5f, 0.5f, 1.0f}));
        // Grey times two, alpha included: the first solid type's tint over its white pieces.
        types->Add(MakeType(kFirstSolid, QuarnEngine::Color{1.0f, 1.0f, 1.0f, 2.0f}));
        types->Add(MakeType(kSecondSolid, QuarnEngine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    }
    return types;
}

void TerrainBrush::Ctor()
{
    // Set directly rather than through the setters, so no notification goes out before the base
    // Ctor has run.
    selectedType = (*get_Types())[1];
    gridName = System::String::FromUtf8(LevelArea::kTerrainGridName);
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> TerrainBrush::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> TerrainBrush::Initialize()
{
    if (!pointerOverUiTest)
        pointerOverUiTest = QuarnEngine::Object::FindObjectOfType<UiHitTester>();
    if (!screenToWorld)
        screenToWorld = QuarnEngine::Object::FindObjectOfType<GameCamera>();
    // The subscription has to wait for this step: Subscribe returns without doing anything while
    // inputController is null.
    co_yield Ostrevan::RoutineSet::Of4(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<LevelEditor>(this, levelEditor),
                                       ResolveComponent<StateBroadcaster>(this, stateBroadcaster),
                                       ResolveComponent<EditorPointerInput>(this, inputController));
    Subscribe(true);
    // Started as a routine of its own, so the brush's initialisation finishes without waiting for
    // a grid that may appear much later.
    StartRoutine(WaitAndResolveGrid());
}

Ref<System::Collections::IEnumerator> TerrainBrush::WaitAndResolveGrid()
{
    ResolveGrid();
    // The lookup is repeated on each pass because the registry, the grid or the grid's name may
    // change while waiting. The footprints are read only once the grid reports completion.
    while (!grid || grid->get_Status() != Ostrevan::kStatusCompleted)
    {
        co_yield nullptr;
        ResolveGrid();
    }
    ComputeMaxFootprint();
}

void TerrainBrush::Subscribe(bool subscribe)
{
    if (!inputController)
        return;
    // The handlers are created once and kept, so that removal is given the same ones that were
    // added.
    if (!m_OnGesture)
    {
        m_OnGesture = EditorGestureHandler::Bind<&TerrainBrush::OnGestureEvent>(this);
        m_OnTap = System::Action<int32_t>::Bind<&TerrainBrush::OnTapEvent>(this);
        m_OnMoved = EditorPointHandler::Bind<&TerrainBrush::OnPointerMoved>(this);
        m_OnPressed = EditorPressHandler::Bind<&TerrainBrush::OnPressed>(this);
        m_OnReleased = EditorPointHandler::Bind<&TerrainBrush::OnReleased>(this);
    }
    // Removing first makes a repeated Subscribe(true) harmless: each handler ends up registered
    // once.
    inputController->remove_GestureEvent(m_OnGesture);
    inputController->remove_TapEvent(m_OnTap);
    inputController->remove_PointerMoved(m_OnMoved);
    inputController->remove_Pressed(m_OnPressed);
    inputController->remove_Released(m_OnReleased);
    if (!subscribe)
        return;
    inputController->add_GestureEvent(m_OnGesture);
    inputController->add_TapEvent(m_OnTap);
    inputController->add_PointerMoved(m_OnMoved);
    inputController->add_Pressed(m_OnPressed);
    inputController->add_Released(m_OnReleased);
}

void TerrainBrush::OnDestroy()
{
    // The handlers are bound to this object, so they must leave the input controller before it
    // goes away.
    Subscribe(false);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void TerrainBrush::ResolveGrid()
{
    if (System::String::IsNullOrEmpty(gridName.Get()) || !TerrainGridRegistry::DoesInstanceExist())
        return;
    // When the name is not found, the previous grid stays in place.
    if (Ref<TerrainGrid> found = TerrainGridRegistry::get_Instance()->Find(gridName))
        grid = found;
}

void TerrainBrush::ComputeMaxFootprint()
{
    // The grid must be set here, as it is used without a check; WaitAndResolveGrid ensures that.
    // Each type takes the group of the first rule with its id, and a type without a rule ends with
    // a null name rather than an old one.
    for (int32_t t = 0; t < get_Types()->Count(); ++t)
    {
        Ref<TerrainType> type = (*get_Types())[t];
        type->groupName = Ref<System::String>();
        for (int32_t i = 0; i < grid->fillRules->Count(); ++i)
            if ((*grid->fillRules)[i].type == type->id)
            {
                type->groupName = (*grid->fillRules)[i].groupName;
                break;
            }
    }
    // Width and height are maximised separately: pieces of 2 x 1 and 1 x 3 give 2 x 3, though no
    // piece has that size. Without a catalogue the result stays zero.
    maxFootprint = Vector2{0.0f, 0.0f};
    Ref<PaletteSpriteSelector> catalogue = grid->piecePrefab ? grid->piecePrefab->GetComponent<PaletteSpriteSelector>() : Ref<PaletteSpriteSelector>();
    for (int32_t g = 0; catalogue && g < catalogue->palettes->Count(); ++g)
    {
        Ref<SpritePalette> group = (*catalogue->palettes)[g];
        for (int32_t i = 0; group && i < group->entries->Count(); ++i)
        {
            Ref<PaletteEntry> item = (*group->entries)[i];
            const Vector2 size = SpriteSize::OfPrefab(item ? item->prefab : Ref<QuarnEngine::GameObject>());
            maxFootprint = Vector2{std::max(maxFootprint.x, size.x), std::max(maxFootprint.y, size.y)};
        }
    }
}

void TerrainBrush::OnRefresh()
{
    using namespace TerrainBrushCpp;
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, levelEditor))
        return;
    // Layer 0 paints the terrain grid, any other layer the background grid. The setters ignore
    // equal values, so a refresh that changes nothing sends no further notification.
    if (levelEditor->get_TerrainLayer() == 0)
    {
        set_GridName(System::String::FromUtf8(LevelArea::kTerrainGridName));
        return;
    }
    set_GridName(System::String::FromUtf8(LevelArea::kBackgroundGridName));
    // The first solid type is not kept on the background: the second replaces it. Going back to
    // layer 0 does not restore the earlier choice.
    if (selectedType && selectedType->id == kFirstSolid)
        set_SelectedType((*get_Types())[2]);
}

void TerrainBrush::set_GridName(Ref<System::String> value)
{
    if (System::String::Equals(gridName.Get(), value.Get()))
        return;
    gridName = value;
    // The grid is looked up before the notification, so listeners that react to the name already
    // find the matching grid.
    ResolveGrid();
    NotifyChanged();
}

void TerrainBrush::set_SelectedType(Ref<TerrainType> value)
{
    // Compares the objects, not their ids, so callers should pass entries of get_Types.
    if (selectedType.Get() == value.Get())
        return;
    selectedType = value;
    NotifyChanged();
}

void TerrainBrush::set_Dragging(bool value)
{
    if (dragging == value)
        return;
    dragging = value;
    NotifyChanged();
}

bool TerrainBrush::IsActive()
{
    // The pointer handlers ask this first and then use screenToWorld without another check.
    return stateBroadcaster && stateBroadcaster->get_State() == LevelEditor::kEditingState && levelEditor &&
           levelEditor->get_Mode() == EditorToolMode::Terrain && grid && screenToWorld;
}

Vector2 TerrainBrush::SnapToGrid(Ref<GameCamera> converter, float x, float y)
{
    using namespace TerrainBrushCpp;
    const QuarnEngine::Vector3 world = converter->ScreenToWorld(x, y);
    // Floor rather than a cast, so that negative positions snap downwards too: at -0.3 of a cell
    // the corner is -1 cell, where truncation would give 0.
    return Vector2{std::floor(world.x / kBrushCell) * kBrushCell, std::floor(world.y / kBrushCell) * kBrushCell};
}

void TerrainBrush::MinMax(Vector2 a, Vector2 b, ScriptRuntime::Out<Vector2> min, ScriptRuntime::Out<Vector2> max)
{
    min = Vector2{std::min(a.x, b.x), std::min(a.y, b.y)};
    max = Vector2{std::max(a.x, b.x), std::max(a.y, b.y)};
}

void TerrainBrush::BeginDrag(Vector2 corner)
{
    if (dragging)
        return;
    // The start must be stored first, because set_Dragging notifies listeners that read it.
    dragStart = corner;
    set_Dragging(true);
}

void TerrainBrush::OnPointerMoved(float x, float y)
{
    if (!IsActive())
        return;
    dragCurrent = SnapToGrid(screenToWorld, x, y);
    // Without a drag both corners follow the pointer, which leaves a rectangle of just the hovered
    // cell. During a drag the start stays fixed.
    if (!dragging)
        dragStart = dragCurrent;
    NotifyChanged(); // the rectangle view follows the pointer
}

void TerrainBrush::OnPressed(int32_t, float x, float y)
{
    if (!IsActive() || dragging)
        return;
    // The interface is tested on the press only, so a drag begun on the terrain may end over it
    // and still paint.
    if (pointerOverUiTest && pointerOverUiTest->IsOverUi(x, y))
        return;
    dragCurrent = SnapToGrid(screenToWorld, x, y);
    BeginDrag(dragCurrent);
}

void TerrainBrush::OnReleased(float x, float y)
{
    // A release after a cancelled drag stops here, as dragging is already false, and paints
    // nothing.
    if (!IsActive() || !dragging)
        return;
    dragCurrent = SnapToGrid(screenToWorld, x, y);
    Apply(dragCurrent);
}

void TerrainBrush::OnGestureEvent(Ref<System::Object>, int32_t code, bool flag)
{
    // Cancelling only clears the flag. Cells are written in Apply alone, so there is nothing to
    // undo; the tap handler below works the same way.
    if (!flag && dragging && code == EditorPointerInput::kCancelGesture)
        set_Dragging(false);
}

void TerrainBrush::OnTapEvent(int32_t button)
{
    if (dragging && button == EditorPointerInput::kCancelTapButton)
        set_Dragging(false);
}

bool TerrainBrush::Apply(Vector2 corner)
{
    using namespace TerrainBrushCpp;
    Vector2 min{};
    Vector2 max{};
    MinMax(dragStart, corner, ScriptRuntime::Out(min), ScriptRuntime::Out(max));
    // Becomes true once a cell inside the grid is written. A drag wholly outside returns false and
    // skips both the corners and the refill.
    bool written = false;
    if (grid && grid->cells && selectedType)
    {
        Ref<TerrainCells> cells = grid->cells;
        const Vector2 origin = TerrainCells::get_Origin();
        const int32_t c0 = static_cast<int32_t>((min.x - origin.x) / kBrushCell);
        const int32_t r0 = static_cast<int32_t>((min.y - origin.y) / kBrushCell);
        const int32_t c1 = static_cast<int32_t>((max.x - origin.x) / kBrushCell);
        const int32_t r1 = static_cast<int32_t>((max.y - origin.y) / kBrushCell);
        // Both ends are inclusive, so a click without movement paints one cell. Indices are
        // clipped to the grid: a drag starting three cells left of the origin has c0 = -3 and
        // begins at column 0.
        for (int32_t r = std::max(r0, 0); r <= std::min(r1, cells->get_Height() - 1); ++r)
            for (int32_t c = std::max(c0, 0); c <= std::min(c1, cells->get_Width() - 1); ++c)
            {
                // The cell is read first so that only its type changes and its other contents
                // survive.
                TerrainCell cell = cells->get_Item(c, r);
                cell.type = selectedType->id;
                cells->set_Item(c, r, cell);
                written = true;
            }
        if (written)
        {
            // Runs once after all cells are written, so the corners reflect the whole stroke.
            if (grid->buildShapes && grid->outlineBuilder)
                grid->outlineBuilder->CollectCorners();
            RefillAround(min, max);
        }
    }
    // Ends the drag whether or not anything was written, and after the writing, so listeners are
    // told when the cells are already final.
    set_Dragging(false);
    return written;
}

void TerrainBrush::RefillAround(Vector2 min, Vector2 max)
{
    using namespace TerrainBrushCpp;
    grid->RecomputeBounds();
    // Only reports the problem; the refill below still goes ahead with blocks of two cells.
    if (maxFootprint.x > kMaxPieceCells || maxFootprint.y > kMaxPieceCells)
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "Terrain brush: the largest piece is " + std::to_string(maxFootprint.x) + " x " +
            std::to_string(maxFootprint.y) + " cells; refills of 2 x 2 blocks cut through it"));
    const Vector2 o = TerrainCells::get_Origin();
    const float width = static_cast<float>(grid->cells->get_Width());
    const float height = static_cast<float>(grid->cells->get_Height());
    // Widens the painted area to whole blocks. Counted in cells, painting 3 to 4 starts at 2 and
    // needs ceil(3 / 2) * 2 = 4 cells, so 2 to 5 are refilled.
    Vector2 start{std::floor(min.x / kBlock) * kBlock, std::floor(min.y / kBlock) * kBlock};
    const Vector2 end{max.x == start.x ? max.x + kBrushCell : max.x, max.y == start.y ? max.y + kBrushCell : max.y};
    const Vector2 size{std::ceil((end.x - start.x + kBrushCell) / kBlock) * kBlock,
                       std::ceil((end.y - start.y + kBrushCell) / kBlock) * kBlock};
    // The corner of the last cell included, not the far edge; the counts passed to RefillRegion
    // therefore add one cell back.
    Vector2 last{start.x + size.x - kBrushCell, start.y + size.y - kBrushCell};
    const float topX = o.x + (width - 1.0f) * kBrushCell;
    const float topY = o.y + (height - 1.0f) * kBrushCell;
    // Blocks may reach past the grid, so both ends are clamped to its cells. This needs at least
    // one column and row, which holds because Apply calls here only after writing a cell.
    start = Vector2{std::clamp(start.x, o.x, topX), std::clamp(start.y, o.y, topY)};
    last = Vector2{std::clamp(last.x, o.x, topX), std::clamp(last.y, o.y, topY)};
    grid->RefillRegion(static_cast<int32_t>((start.x - o.x) / kBrushCell), static_cast<int32_t>((start.y - o.y) / kBrushCell),
                       static_cast<int32_t>((last.x - start.x + kBrushCell) / kBrushCell),
                       static_cast<int32_t>((last.y - start.y + kBrushCell) / kBrushCell));
}
} // namespace Brenvik
