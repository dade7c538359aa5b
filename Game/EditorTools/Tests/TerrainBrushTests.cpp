// The terrain brush driven through the editor's pointer input: no drag from a press over the interface, one
// cell painted with its 2 x 2 block refilled, drags clipped to the grid, rectangles outside it, the layer's
// types, erasing with the shapes following, the cancels (gesture 9 with its flag clear, tap 1), no grid, an
// oversized footprint; the rectangle view and the type buttons; and the pointer mapping itself.
#include "Game/Camera/GameCamera.h"
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/Tests/TerrainSceneFixture.h"
#include "Game/EditorTools/Brush/BrushRectangleView.h"
#include "Game/EditorTools/Brush/TerrainBrush.h"
#include "Game/EditorTools/Brush/TerrainTypeButton.h"
#include "Game/EditorTools/Brush/TerrainTypeVisibility.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Input/UiHitTester.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/Tests/PointerSceneFixture.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <string>
#include <tuple>
#include <vector>

namespace GameTests
{
using Brenvik::EditorPointerInput;
using Brenvik::LevelArea;
using Brenvik::TerrainBrush;
using Brenvik::TerrainGrid;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// A terrain scene with a camera, driven through the editor's pointer input so that presses and
// releases take the same way to the brush as real ones. Each test calls Start itself, since the
// footprints, the grid and the interface differ between tests. Start makes the hit tester and the
// grid before the brush that looks for them, and changes to the editing state once everything has
// started. Cells are 3 units wide and high.
class TerrainBrushTest : public TerrainScene<CameraSceneFixture>
{
public:
    // The level in its editing state, the editor in terrain mode, a camera over the level area, the pointer
    // input with the editor's adapter, the layer-0 grid (pieces of footprint) and the brush.
    void Start(std::vector<std::pair<float, float>> footprints = {{1, 1}}, bool withGrid = true, bool withUi = false)
    {
        // The screen size comes first because the camera turns world points into pixels by it, and
        // the tests aim at cells in pixels.
        SetScreen(800.0f, 600.0f);
        if (withUi)
            MakeInterface();
        // The scene starts outside the editing state. The change to it comes after four frames,
        // when the components have started and can react to it.
        m_Broadcaster = MakeLevelState(0, false, true);
        m_Editor = Make("Level Editor")->AddComponent<Brenvik::LevelEditor>();
        MakeCameraRig(-200.0f, 60.0f);
        Ref<Brenvik::PointerInputController> controller = PointerSceneFixture::MakeController(*this);
        controller->get_gameObject()->SetActive(true);
        m_Input = Make("editor input")->AddComponent<EditorPointerInput>();
        // Without a grid m_Grid stays null, and Painted and HasPiece must not be called.
        if (withGrid)
            m_Grid = MakeGrid(LevelArea::kTerrainGridName, {{"Rock", footprints}}, {{1, "Solid"}, {1, "Rock"}, {2, "Rock"}});
        m_Brush = Make("brush")->AddComponent<TerrainBrush>();
        for (int frame = 0; frame < 4; ++frame)
            RunFrame();
        m_Broadcaster->ChangeState(Brenvik::LevelEditor::kEditingState, true);
        m_Editor->set_Mode(Brenvik::EditorToolMode::Terrain);
        RunFrame();
    }
    // An event system over a screen canvas with two overlapping 100 x 100 pixel images from (0, 0) and
    // (50, 0): the pixels 50..100 across, 0..100 up are over the interface. And the hit tester.
    void MakeInterface()
    {
        Make("events")->AddComponent<QuarnEngine::UI::EventSystem>();
        Ref<QuarnEngine::GameObject> canvas = Make("screen canvas");
        canvas->AddComponent<QuarnEngine::UI::GraphicRaycaster>();
        for (float x : {0.0f, 50.0f})
        {
            Ref<QuarnEngine::GameObject> go = Make("image", canvas);
            Ref<QuarnEngine::RectTransform> rect = go->AddComponent<QuarnEngine::RectTransform>();
            rect->set_sizeDelta(Vector2{100.0f, 100.0f});
            rect->set_pivot(Vector2{0.0f, 0.0f});
            rect->get_transform()->set_position(Vector3{x, 0.0f, 0.0f});
            go->AddComponent<QuarnEngine::CanvasRenderer>(); // drawn, so numbered in the drawing order
            go->AddComponent<QuarnEngine::UI::Image>();
        }
        Make("hit tester")->AddComponent<Brenvik::UiHitTester>();
    }
    // The screen point over the middle of a cell.
    Vector2 ScreenOf(float column, float row)
    {
        // Half a cell is added to reach the middle, so rounding cannot tip the point into a
        // neighbour. Cell (5, 3) lies at 3 * 5 + 1.5 = 16.5 units right of the area's left edge
        // and 10.5 above its lower edge.
        const Vector2 s = m_GameCamera->WorldToScreen(
            Vector3{LevelArea::kMinX + 3.0f * column + 1.5f, LevelArea::kMinY + 3.0f * row + 1.5f, 0.0f});
        return s;
    }
    void Press(float column, float row)
    {
        const Vector2 at = ScreenOf(column, row);
        m_Input->OnPointerPressed(Brenvik::PointerButtons::kPrimary, at);
    }
    // The release carries its own position, which sets the drag's last cell. A test can therefore
    // paint a rectangle with just Press and Release.
    void Release(float column, float row)
    {
        const Vector2 at = ScreenOf(column, row);
        m_Input->OnPointerReleased(Brenvik::PointerButtons::kPrimary, at);
    }
    // Lists the cells with a type other than 0, row by row and by column within a row. Expected
    // lists must keep this order: (91, 50) comes before (90, 51).
    std::vector<std::tuple<int, int, int>> Painted()
    {
        std::vector<std::tuple<int, int, int>> painted;
        for (int32_t r = 0; r < m_Grid->cells->get_Height(); ++r)
            for (int32_t c = 0; c < m_Grid->cells->get_Width(); ++c)
                if (int32_t type = m_Grid->GetCellType(c, r))
                    painted.emplace_back(c, r, type);
        return painted;
    }
    // Tells whether a cell has its piece object. A cell can have a type and no piece, so this is
    // asked separately from Painted.
    bool HasPiece(int32_t c, int32_t r) { return static_cast<bool>(m_Grid->cells->get_Item(c, r).instance); }

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<Brenvik::LevelEditor> m_Editor;
    Ref<EditorPointerInput> m_Input;
    Ref<TerrainGrid> m_Grid;
    Ref<TerrainBrush> m_Brush;
};

TEST_F(TerrainBrushTest, PressAndReleaseOnOneCellPaintsItAndRefillsItsEvenBlock)
{
    Start();
    ASSERT_TRUE(m_Brush->get_Grid().Get() == m_Grid.Get());
    // Paint sets the types without making pieces. Whatever piece one of these two cells has later
    // was made by the brush's refill.
    Paint(m_Grid, 4, 2, 1, 1, 1);
    Paint(m_Grid, 6, 3, 1, 1, 1);
    // Cell (5, 3) belongs to the block that starts at the even column 4 and the even row 2. So (4,
    // 2) is refilled with it, while (6, 3), though right beside it, belongs to the block of
    // columns 6-7.
    Press(5, 3);
    EXPECT_TRUE(m_Brush->get_Dragging());
    Release(5, 3);
    EXPECT_FALSE(m_Brush->get_Dragging());
    EXPECT_EQ(Painted(), (std::vector<std::tuple<int, int, int>>{{4, 2, 1}, {5, 3, 1}, {6, 3, 1}}));
    EXPECT_TRUE(HasPiece(5, 3));
    EXPECT_TRUE(HasPiece(4, 2)) << "inside the block of columns 4-5, rows 2-3";
    EXPECT_FALSE(HasPiece(6, 3)) << "outside it";
    // Three cells are painted but there are two shapes: a shape can cover several cells.
    EXPECT_EQ(m_Grid->shapeContainer->get_childCount(), 2);
}

TEST_F(TerrainBrushTest, APressOverTheInterfaceOpensNoDrag)
{
    Start({{1, 1}}, true, true);
    ASSERT_TRUE(m_Brush->pointerOverUiTest);
    // The pixel (70, 50) lies inside both images.
    m_Input->OnPointerPressed(Brenvik::PointerButtons::kPrimary, Vector2{70.0f, 50.0f});
    EXPECT_FALSE(m_Brush->get_Dragging());
    const Vector2 cell = ScreenOf(1, 1);
    // Checks first that the cell's pixel is clear of the images. If the camera put it under them,
    // the press below would fail for the wrong reason.
    ASSERT_FALSE(m_Brush->pointerOverUiTest->IsOverUi(cell.x, cell.y));
    Press(1, 1);
    EXPECT_TRUE(m_Brush->get_Dragging());
}

TEST_F(TerrainBrushTest, DragsPaintOnlyInsideTheGridAndRectanglesOutsideItPaintNothing)
{
    Start();
    // The last column is 91 and the last row 51. The drag spans columns 90-95 and rows 50-60, 66
    // cells, of which the 2 x 2 corner inside the grid is painted.
    Press(90, 50);
    Release(95, 60);
    EXPECT_EQ(Painted(), (std::vector<std::tuple<int, int, int>>{{90, 50, 1}, {91, 50, 1}, {90, 51, 1}, {91, 51, 1}}));

    // Called directly with points beyond the grid. A drag may well open out there; it is Apply
    // that finds no cell to paint, returns false and still closes the drag.
    m_Brush->BeginDrag(Vector2{300.0f, 300.0f});
    EXPECT_TRUE(m_Brush->get_Dragging());
    EXPECT_FALSE(m_Brush->Apply(Vector2{330.0f, 303.0f}));
    EXPECT_FALSE(m_Brush->get_Dragging()) << "closed either way";
    // Still the four cells of the first drag.
    EXPECT_EQ(Painted().size(), 4u);
}

TEST_F(TerrainBrushTest, LayerOneHasNoFirstTypeAndErasingTakesPiecesAndShapesAlong)
{
    Start();
    EXPECT_EQ(m_Brush->get_SelectedType()->id, 1);
    // Layer 1 does not offer type 1, so the brush moves its selection on to type 2. Going back
    // does not restore type 1, since type 2 is valid on layer 0 as well.
    m_Editor->set_TerrainLayer(1);
    RunFrame();
    // The brush changes the grid name it works with although no background grid was made. The
    // terrain grid has to be found again by name after the switch back.
    EXPECT_EQ(m_Brush->get_GridName()->ToUtf8(), LevelArea::kBackgroundGridName);
    EXPECT_EQ(m_Brush->get_SelectedType()->id, 2);
    m_Editor->set_TerrainLayer(0);
    RunFrame();
    EXPECT_EQ(m_Brush->get_GridName()->ToUtf8(), LevelArea::kTerrainGridName);
    EXPECT_EQ(m_Brush->get_SelectedType()->id, 2) << "back on layer 0 the type stays";
    EXPECT_TRUE(m_Brush->get_Grid().Get() == m_Grid.Get());

    Press(2, 2);
    // Columns 2-4 and rows 2-3 make 3 * 2 = 6 cells. They join into a single shape.
    Release(4, 3);
    EXPECT_EQ(Painted().size(), 6u);
    EXPECT_TRUE(HasPiece(3, 3));
    EXPECT_EQ(m_Grid->shapeContainer->get_childCount(), 1);
    // The first type is the eraser with id 0, and 0 is what an empty cell holds. Erasing is
    // therefore a normal drag with this type.
    m_Brush->set_SelectedType((*TerrainBrush::get_Types())[0]);
    Press(2, 2);
    Release(4, 3);
    EXPECT_TRUE(Painted().empty());
    // The counts are read with no frame in between, so the pieces and shapes leave their
    // containers within the release.
    EXPECT_EQ(m_Grid->pieceContainer->get_childCount(), 0);
    EXPECT_EQ(m_Grid->shapeContainer->get_childCount(), 0);
}

TEST_F(TerrainBrushTest, CancelsCloseAnOpenDragWithoutPainting)
{
    Start();
    // One way to act on an open drag and whether the drag should survive it. Some cases go through
    // the pointer input and some call the brush's handler directly, as the input has no call here
    // that gives gesture 9 with its flag set.
    struct Case
    {
        const char* name;
        std::function<void()> act;
        bool stillDragging;
    };
    const Case cases[] = {
        {"secondary release: gesture 9, flag clear",
         [this] { m_Input->OnPointerReleased(Brenvik::PointerButtons::kSecondary, ScreenOf(1, 1)); }, false},
        {"gesture 9 with the flag set", [this] { m_Brush->OnGestureEvent(m_Input, EditorPointerInput::kCancelGesture, true); }, true},
        {"gesture 8", [this] { m_Brush->OnGestureEvent(m_Input, EditorPointerInput::kDropGesture, false); }, true},
        {"tap 1", [this] { m_Input->OnTapped(EditorPointerInput::kCancelTapButton, Vector2{}, Vector2{}); }, false},
        {"tap 0", [this] { m_Input->OnTapped(0, Vector2{}, Vector2{}); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Press(1, 1);
        ASSERT_TRUE(m_Brush->get_Dragging());
        c.act();
        EXPECT_EQ(m_Brush->get_Dragging(), c.stillDragging);
        // The cases that leave the drag open are closed by hand, so the next Press opens a new
        // one. This sets the flag without painting, which the check after the loop relies on.
        m_Brush->set_Dragging(false);
    }
    EXPECT_TRUE(Painted().empty());
}

TEST_F(TerrainBrushTest, WithoutAGridUnderItsNameTheBrushNeverPaints)
{
    Start({{1, 1}}, false);
    EXPECT_FALSE(m_Brush->get_Grid());
    Press(1, 1);
    // With no grid the press opens no drag, and the release that follows has to cope with finding
    // none open.
    EXPECT_FALSE(m_Brush->get_Dragging());
    Release(1, 1);
    EXPECT_FALSE(m_Brush->get_Dragging());
}

TEST_F(TerrainBrushTest, AFootprintOverTwoCellsIsReportedOnEveryRefill)
{
    Start({{1, 1}, {3, 1}});
    // The largest extent over all pieces of the set, worked out when the brush starts: 3 across
    // from the second piece and 1 up.
    EXPECT_EQ(m_Brush->maxFootprint, (Vector2{3.0f, 1.0f}));
    // Drops what start-up has logged, so that the count below covers the two refills alone.
    m_Log.Clear();
    for (int i = 0; i < 2; ++i)
    {
        Press(1, 1);
        Release(1, 1);
    }
    // Painting the same cell again still refills its block, so two strokes give two reports. The
    // message is not held back after the first time.
    EXPECT_EQ(CountLogged("the largest piece is 3"), 2);
    // The reports were expected, so they are removed before the fixture ends.
    m_Log.Clear();
}

TEST_F(TerrainBrushTest, ThePointerMappingRaisesTheEditorsEvents)
{
    Start();
    // All handlers write to one list, so the order between different events is checked as well as
    // their number.
    std::vector<std::string> seen;
    m_Input->add_Pressed(Brenvik::EditorPressHandler::FromLambda(
        [&seen](int32_t b, float, float) { seen.push_back("press " + std::to_string(b)); }));
    m_Input->add_Released(Brenvik::EditorPointHandler::FromLambda([&seen](float, float) { seen.push_back("release"); }));
    m_Input->add_Dragged(Brenvik::EditorPointHandler::FromLambda([&seen](float, float) { seen.push_back("drag"); }));
    m_Input->add_PointerMoved(Brenvik::EditorPointHandler::FromLambda([&seen](float, float) { seen.push_back("moved"); }));
    m_Input->add_GestureEvent(Brenvik::EditorGestureHandler::FromLambda([&seen](Ref<System::Object>, int32_t code, bool flag) {
        seen.push_back("gesture " + std::to_string(code) + (flag ? " set" : " clear"));
    }));
    m_Input->add_TapEvent(System::Action<int32_t>::FromLambda([&seen](int32_t b) { seen.push_back("tap " + std::to_string(b)); }));
    m_Input->add_CommandEvent(
        System::Action<int32_t>::FromLambda([&seen](int32_t v) { seen.push_back("command " + std::to_string(v)); }));
    const Vector2 p{10.0f, 10.0f};
    m_Input->OnPointerPressed(Brenvik::PointerButtons::kPrimary, p);
    m_Input->OnPointerPressed(Brenvik::PointerButtons::kSecondary, p);
    m_Input->OnPointerDragged(p, p, Vector2{});
    m_Input->OnPointerReleased(Brenvik::PointerButtons::kPrimary, p);
    m_Input->OnPointerReleased(Brenvik::PointerButtons::kSecondary, p);
    m_Input->OnTapped(Brenvik::PointerButtons::kSecondary, p, p);
    m_Input->OnDoubleTapped(Brenvik::PointerButtons::kPrimary, p, p);
    m_Input->OnDoubleTapped(Brenvik::PointerButtons::kSecondary, p, p);
    // The primary release gives two entries, "release" and then gesture 8, the drop. The secondary
    // release gives gesture 9, the cancel. Of the two double taps just one gives a command, and
    // the secondary press never shows up as a "press 1".
    const std::vector<std::string> expected = {"moved", "press 0", "moved", "drag", "release", "gesture 8 clear",
                                               "gesture 9 clear", "tap 1", "command 0"};
    EXPECT_EQ(seen, expected);
}

TEST_F(TerrainBrushTest, TheRectangleViewCoversTheDraggedCellsInTheTypesColour)
{
    Start();
    Ref<QuarnEngine::GameObject> owner = Make("brush rectangle");
    // Inactive while it is put together, so the view wakes with its rectangle, its image and its
    // scale factor all present.
    owner->SetActive(false);
    Ref<QuarnEngine::RectTransform> rect = owner->AddComponent<QuarnEngine::RectTransform>();
    Ref<QuarnEngine::UI::Image> image = owner->AddComponent<QuarnEngine::UI::Image>();
    Ref<Brenvik::BrushRectangleView> view = owner->AddComponent<Brenvik::BrushRectangleView>();
    // With a factor of 2, two screen pixels make one unit of the rectangle, which is why the
    // expected values below are halved.
    view->scaleFactor = 2.0f;
    owner->SetActive(true);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    // The drag runs leftwards and upwards, from column 3 to 1 and from row 2 to 4, so the view
    // must sort the corners before it can place the rectangle.
    Press(3, 2);
    m_Input->OnPointerDragged(Vector2{}, ScreenOf(1, 4), Vector2{});
    RunFrame();
    // The covered cells are columns 1-3 and rows 2-4. The lower corner is the start of the first
    // cell, 3 * 1 = 3 and 3 * 2 = 6; the upper one is the end of the last, 3 * 4 = 12 and 3 * 5 =
    // 15.
    const Vector2 lower = m_GameCamera->WorldToScreen(Vector3{LevelArea::kMinX + 3.0f, LevelArea::kMinY + 6.0f, 0.0f});
    const Vector2 upper = m_GameCamera->WorldToScreen(Vector3{LevelArea::kMinX + 12.0f, LevelArea::kMinY + 15.0f, 0.0f});
    const Vector2 at = rect->get_anchoredPosition();
    const Vector2 size = rect->get_sizeDelta();
    EXPECT_NEAR(at.x, lower.x / 2.0f, 1e-3f);
    EXPECT_NEAR(at.y, lower.y / 2.0f, 1e-3f);
    EXPECT_NEAR(size.x, (upper.x - lower.x) / 2.0f, 1e-3f);
    EXPECT_NEAR(size.y, (upper.y - lower.y) / 2.0f, 1e-3f);
    EXPECT_EQ(image->get_color(), m_Brush->get_SelectedType()->color);
}

TEST_F(TerrainBrushTest, TypeButtonsSelectTheirTypeAndTypeVisibilityFollowsIt)
{
    Start();
    Ref<QuarnEngine::GameObject> owner = Make("type button");
    // The button's number and highlight are set while it is inactive, so it does not start with
    // the defaults.
    owner->SetActive(false);
    owner->AddComponent<QuarnEngine::UI::Button>();
    Ref<Brenvik::TerrainTypeButton> button = owner->AddComponent<Brenvik::TerrainTypeButton>();
    // The number runs one ahead of the type's id: number 3 selects the type with id 2, as the
    // check after the click shows.
    button->typeNumber = 3;
    button->highlight = Make("highlight", owner);
    owner->SetActive(true);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    Ref<QuarnEngine::GameObject> eraserOnly = Make("eraser options");
    eraserOnly->SetActive(false);
    Ref<Brenvik::TerrainTypeVisibility> visibility = eraserOnly->AddComponent<Brenvik::TerrainTypeVisibility>();
    // This list holds ids, not button numbers, so 0 means the eraser.
    visibility->typeIds->Add(0);
    eraserOnly->SetActive(true);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    // The brush starts with type 1, which is neither the button's type nor in the visibility list,
    // so both are off.
    EXPECT_FALSE(button->highlight->get_activeSelf());
    EXPECT_FALSE(visibility->get_IsVisible());
    button->OnClick();
    RunFrame();
    EXPECT_EQ(m_Brush->get_SelectedType()->id, 2);
    EXPECT_TRUE(button->highlight->get_activeSelf());
    EXPECT_FALSE(visibility->get_IsVisible());
    // The type is changed on the brush and not by a click. The highlight goes out all the same,
    // because it follows the brush's selection.
    m_Brush->set_SelectedType((*TerrainBrush::get_Types())[0]);
    RunFrame();
    EXPECT_FALSE(button->highlight->get_activeSelf());
    EXPECT_TRUE(visibility->get_IsVisible()) << "shown for the eraser only";
}
} // namespace GameTests
