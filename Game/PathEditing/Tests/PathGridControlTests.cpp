// The path tool's interface: the paint mode buttons (a click through the canvas button, the highlight
// that follows the current mode every frame), the stroke visibility that shows its children while a
// stroke is dragged, and the stroke rectangle over the cells a stroke will paint or erase, in canvas units.
#include "Game/BuildButtons/ModeControls/ModeButton.h"
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/PathEditing/PaintModeButton.h"
#include "Game/PathEditing/PathGridEditor.h"
#include "Game/PathEditing/StrokeRectDisplay.h"
#include "Game/PathEditing/StrokeVisibilityController.h"
#include "Game/PathEditing/Tests/PathGridFixture.h"
#include "Game/Tests/LogCounting.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <string>

namespace GameTests
{
using Brenvik::PaintModeButton;
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
using QuarnEngine::Vector3;

namespace
{
// Checks the path tool's controls on an editor built by the fixtures. The first fixture counts the
// editor's change notifications and builds mode buttons. Its tests let three frames pass so that
// each control finds the editor by itself, then act and look at the result. The second fixture
// adds a camera and a canvas and wires the rectangle display by hand. It writes the stroke state
// straight into the editor and calls the display's update, so no pointer input takes part. The
// expected rectangle is computed apart from the display, by projecting the world corners of cells.
class PathGridControlTest : public PathGridFixture
{
public:
    void SetUp() override
    {
        PathGridFixture::SetUp();
        MakeEditor();
        // The callback captures this fixture and counts every notification, set-up ones included,
        // so a test sets m_Notified to 0 just before the action it measures.
        m_Editor->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notified; }));
    }
    struct ModeButton
    {
        Ref<QuarnEngine::UI::Button> button;
        Ref<PaintModeButton> handler;
    };
    ModeButton MakeButton(int32_t modeNumber)
    {
        Ref<QuarnEngine::GameObject> go = Make(modeNumber == 1 ? "erase button" : "draw button");
        // The object stays inactive until modeNumber and highlight are set. Activating it earlier
        // would let the handler start with fields that are not filled in yet.
        go->SetActive(false);
        ModeButton made{go->AddComponent<QuarnEngine::UI::Button>(), go->AddComponent<PaintModeButton>()};
        // The number is taken unchecked, so a test can build a button with a number that stands
        // for no mode. The handler's editor is left unset here on purpose of the lookup that the
        // tests assert.
        made.handler->modeNumber = modeNumber;
        made.handler->highlight = Make("highlight", go);
        go->SetActive(true);
        return made;
    }
    int m_Notified = 0;
};

Ref<Brenvik::PaintMode> ModeAt(int32_t index)
{
    // The index is the list position (kDrawModeIndex, kEraseModeIndex), which is not the
    // modeNumber a button carries. Tests compare the returned object by identity, so a mode with
    // equal values would not pass.
    return (*PathGridEditor::get_Modes())[index];
}
} // namespace

TEST_F(PathGridControlTest, AClickChoosesTheButtonsModeAndAClickOnTheCurrentModeNotifiesNobody)
{
    ModeButton erase = MakeButton(1);
    ModeButton draw = MakeButton(2);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    // MakeButton never assigns the editor, so a set reference proves that the handler found it
    // during the frames. Without it the clicks below would test nothing.
    ASSERT_TRUE(erase.handler->editor);
    ASSERT_TRUE(m_Editor->get_CurrentMode().Get() == ModeAt(PathGridEditor::kDrawModeIndex).Get());
    m_Notified = 0;
    draw.button->get_onClick()->Invoke();
    EXPECT_EQ(m_Notified, 0) << "draw is current already";
    // Erase differs from the current draw mode, so this click changes the mode and raises the
    // count from 0 to exactly 1.
    erase.button->get_onClick()->Invoke();
    EXPECT_TRUE(m_Editor->get_CurrentMode().Get() == ModeAt(PathGridEditor::kEraseModeIndex).Get());
    EXPECT_EQ(m_Notified, 1);
}

TEST_F(PathGridControlTest, TheHighlightFollowsTheCurrentModeInEveryFrameWhoeverSetIt)
{
    ModeButton erase = MakeButton(1);
    ModeButton draw = MakeButton(2);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_FALSE(erase.handler->highlight->get_activeSelf());
    EXPECT_TRUE(draw.handler->highlight->get_activeSelf());
    // The mode is set on the editor and not by a click, so the highlights can change only if the
    // handlers read the current mode themselves in the next frame.
    m_Editor->set_CurrentMode(ModeAt(PathGridEditor::kEraseModeIndex));
    RunFrame();
    EXPECT_TRUE(erase.handler->highlight->get_activeSelf());
    EXPECT_FALSE(draw.handler->highlight->get_activeSelf());
    // A switch to erase and back inside one frame (as an area clearing makes) is never shown.
    m_Editor->set_CurrentMode(ModeAt(PathGridEditor::kDrawModeIndex));
    // This frame lets the highlights settle on draw before the double switch, so the last two
    // checks start from a known state.
    RunFrame();
    m_Editor->set_CurrentMode(ModeAt(PathGridEditor::kEraseModeIndex));
    m_Editor->set_CurrentMode(ModeAt(PathGridEditor::kDrawModeIndex));
    RunFrame();
    EXPECT_FALSE(erase.handler->highlight->get_activeSelf());
    EXPECT_TRUE(draw.handler->highlight->get_activeSelf());
}

TEST_F(PathGridControlTest, AModeNumberOutsideOneAndTwoMakesAnUnusableButton)
{
    // The capture has to exist before the button is made, because the message may be logged as
    // soon as the object becomes active.
    LogCapture log;
    ModeButton broken = MakeButton(3);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_TRUE(log.HasEntryContaining("names no paint mode"));
    m_Notified = 0;
    // The click must be harmless: the mode number 3 selects nothing, so the listener count stays
    // at 0.
    broken.button->get_onClick()->Invoke();
    EXPECT_EQ(m_Notified, 0);
    EXPECT_FALSE(broken.handler->highlight->get_activeSelf());
}

TEST_F(PathGridControlTest, TheStrokeVisibilityIsOnWhileDraggingAndOffAfterCommitAndCancel)
{
    Ref<QuarnEngine::GameObject> holder = Make("stroke visuals");
    // The controller gets its default and its child while the holder is inactive, so both are in
    // place when it first becomes active.
    holder->SetActive(false);
    Ref<Brenvik::StrokeVisibilityController> controller = holder->AddComponent<Brenvik::StrokeVisibilityController>();
    controller->defaultVisible = false;
    Ref<QuarnEngine::GameObject> child = Make("rectangle", holder);
    holder->SetActive(true);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    ASSERT_TRUE(controller->editor);
    EXPECT_FALSE(child->get_activeSelf());
    // The stroke runs four columns to the right in one row: corner (110, 70) is the world point
    // (-55.5, -25.5) and corner (114, 70) is (-52.5, -25.5).
    const Vector3 from = PathGridEditor::CellCorner(110, 70);
    const Vector3 to = PathGridEditor::CellCorner(114, 70);
    for (const bool commit : {true, false})
    {
        SCOPED_TRACE(commit ? "commit" : "cancel");
        // A draw stroke starts on an open end.
        m_Editor->CreateMarkerAt(110, 70, {}, true);
        m_Editor->BeginStroke(from.x, from.y);
        ASSERT_TRUE(m_Editor->get_IsDragging());
        // Visibility is applied in a frame and not by BeginStroke itself, so a frame has to pass
        // before each check. The same holds after the commit or the cancel.
        RunFrame();
        EXPECT_TRUE(child->get_activeSelf());
        if (commit)
            m_Editor->CommitStroke(to.x, to.y);
        else
            m_Editor->CancelStroke();
        RunFrame();
        EXPECT_FALSE(child->get_activeSelf());
    }
}

namespace
{
class StrokeRectTest : public CameraSceneFixture
{
public:
    void SetUp() override
    {
        // The order matters: the screen size comes before the camera rig, and the editor and
        // canvas exist before the display that refers to them is activated.
        CameraSceneFixture::SetUp();
        SetScreen(1280, 720);
        MakeCameraRig(-10.0f, 90.0f);
        m_Modes = Make("Level Editor")->AddComponent<Brenvik::LevelEditor>();
        m_Editor = PathGridFixture::MakeEditorIn(*this);
        Ref<QuarnEngine::GameObject> canvasObject = Make("canvas");
        m_Canvas = canvasObject->AddComponent<QuarnEngine::Canvas>();
        Ref<QuarnEngine::GameObject> go = Make("stroke rectangle", canvasObject);
        go->SetActive(false);
        m_Rect = go->AddComponent<QuarnEngine::RectTransform>();
        m_Graphic = go->AddComponent<QuarnEngine::UI::Image>();
        m_Display = go->AddComponent<Brenvik::StrokeRectDisplay>();
        go->SetActive(true);
        RunFrames(3);
        // The grid is emptied after the warm-up frames, so the only obstacles a stroke meets are
        // those a test adds.
        m_Editor->Clear();
        m_Editor->paintedCells = ScriptRuntime::New<PathGridEditor::Cells>();
        // The scene's references, whichever the lookups found.
        m_Display->modeSwitch = m_Modes;
        m_Display->editor = m_Editor;
        m_Display->canvas = m_Canvas;
        m_Display->projection = m_Projection;
        // The display changes the rectangle only in this mode, so each test starts in it.
        m_Modes->set_Mode(Brenvik::EditorToolMode::Paths);
    }
    // The stroke from the start cell's corner to the pointer cell's corner, then one display update.
    void Drag(int32_t kind, Vector2Int fromCell, Vector2Int toCell)
    {
        m_Editor->set_CurrentMode(ModeAt(kind == Brenvik::PaintKinds::kErase ? PathGridEditor::kEraseModeIndex
                                                                              : PathGridEditor::kDrawModeIndex));
        const Vector3 from = PathGridEditor::CellCorner(fromCell.m_X, fromCell.m_Y);
        const Vector3 to = PathGridEditor::CellCorner(toCell.m_X, toCell.m_Y);
        // The stroke state is written directly instead of through BeginStroke, so no open end is
        // needed at the start cell and no cell gets painted.
        m_Editor->set_StrokeStart(Vector2{from.x, from.y});
        m_Editor->set_PointerPosition(Vector2{to.x, to.y});
        m_Editor->set_IsDragging(true);
        // Update is called by hand, so the rectangle reflects the values just set without running
        // a frame.
        m_Display->Update();
    }
    // The rectangle that spans the world corners, in canvas units.
    void ExpectSpan(float x0, float y0, float x1, float y1)
    {
        // Projected points are in screen pixels. Dividing by the scale factor gives canvas units,
        // so at a scale of 2 a span of 100 pixels is 50 units.
        const float scale = m_Canvas->get_scaleFactor();
        const Vector2 a = m_Projection->WorldToScreen(Vector3{x0, y0, 0.0f});
        const Vector2 b = m_Projection->WorldToScreen(Vector3{x1, y1, 0.0f});
        // The anchored position is expected at the lower left corner and the size at the
        // difference of the corners. Callers therefore pass the smaller world coordinates first.
        EXPECT_NEAR(m_Rect->get_anchoredPosition().x, a.x / scale, 1e-3f);
        EXPECT_NEAR(m_Rect->get_anchoredPosition().y, a.y / scale, 1e-3f);
        EXPECT_NEAR(m_Rect->get_sizeDelta().x, (b.x - a.x) / scale, 1e-3f);
        EXPECT_NEAR(m_Rect->get_sizeDelta().y, (b.y - a.y) / scale, 1e-3f);
    }
    // Gives the left edge of a column, so the right edge of column c is X(c + 1). For example
    // X(185) is 0.75 and X(186) is 1.5. Y does the same for rows, with Y(104) at 0.
    static float X(int32_t column) { return -138.0f + 0.75f * static_cast<float>(column); }
    static float Y(int32_t row) { return -78.0f + 0.75f * static_cast<float>(row); }

    Ref<Brenvik::LevelEditor> m_Modes;
    Ref<PathGridEditor> m_Editor;
    Ref<QuarnEngine::Canvas> m_Canvas;
    Ref<QuarnEngine::RectTransform> m_Rect;
    Ref<QuarnEngine::UI::Image> m_Graphic;
    Ref<Brenvik::StrokeRectDisplay> m_Display;
};
} // namespace

TEST_F(StrokeRectTest, ADrawStrokeEndsWhereTheRunWillStopAndTheStartCellAloneGivesOneCell)
{
    EXPECT_EQ(m_Canvas->get_scaleFactor(), 1.0f);
    // The pointer is at column 193, but the blocked cell 189 ends the run after columns 185 to
    // 188. The rectangle thus spans x 0.75 to 3.75, four cells wide.
    m_Editor->blockedCells->Add(m_Editor->CellIndex(189, 104));
    Drag(Brenvik::PaintKinds::kDraw, Vector2Int{185, 104}, Vector2Int{193, 104});
    ExpectSpan(X(185), Y(104), X(189), Y(105));
    const QuarnEngine::Color draw = ModeAt(PathGridEditor::kDrawModeIndex)->color;
    EXPECT_EQ(m_Graphic->get_color().b, draw.b);
    EXPECT_EQ(m_Graphic->get_color().r, draw.r);

    // Start and pointer share one corner, a span of zero width, yet the rectangle must still cover
    // the whole start cell.
    Drag(Brenvik::PaintKinds::kDraw, Vector2Int{185, 104}, Vector2Int{185, 104});
    ExpectSpan(X(185), Y(104), X(186), Y(105));
}

TEST_F(StrokeRectTest, AnEraseDragCoversWholeCellsInEitherDirectionAndAScaleOfTwoHalvesTheSizes)
{
    // The corners given are lower left ones, so the far edges need one cell more. Columns 186 to
    // 190 and rows 103 to 106 give x 1.5 to 5.25 and y -0.75 to 2.25.
    Drag(Brenvik::PaintKinds::kErase, Vector2Int{190, 106}, Vector2Int{186, 103});
    ExpectSpan(X(186), Y(103), X(191), Y(107));
    const Vector2 position = m_Rect->get_anchoredPosition();
    const Vector2 size = m_Rect->get_sizeDelta();
    EXPECT_EQ(m_Graphic->get_color().r, ModeAt(PathGridEditor::kEraseModeIndex)->color.r);
    Drag(Brenvik::PaintKinds::kErase, Vector2Int{186, 103}, Vector2Int{190, 106});
    // Exact equality is intended: swapping start and pointer must lead to the same corners and not
    // merely to close ones.
    EXPECT_EQ(m_Rect->get_anchoredPosition().x, position.x);
    EXPECT_EQ(m_Rect->get_sizeDelta().y, size.y);

    m_Canvas->set_scaleFactor(2.0f);
    Drag(Brenvik::PaintKinds::kErase, Vector2Int{190, 106}, Vector2Int{186, 103});
    EXPECT_NEAR(m_Rect->get_sizeDelta().x, size.x / 2, 1e-3f);
    EXPECT_NEAR(m_Rect->get_sizeDelta().y, size.y / 2, 1e-3f);
    EXPECT_NEAR(m_Rect->get_anchoredPosition().x, position.x / 2, 1e-3f);
}

TEST_F(StrokeRectTest, NothingChangesWithoutAStrokeOrOutsideThePathMode)
{
    Drag(Brenvik::PaintKinds::kErase, Vector2Int{190, 106}, Vector2Int{186, 103});
    const Vector2 size = m_Rect->get_sizeDelta();
    m_Editor->set_IsDragging(false);
    // The pointer now lies in cell (184, 104). An update that ignored the missing stroke would
    // span seven columns instead of five, so the width check would notice it.
    m_Editor->set_PointerPosition(Vector2{0.0f, 0.0f});
    m_Display->Update();
    EXPECT_EQ(m_Rect->get_sizeDelta().x, size.x);
    m_Modes->set_Mode(Brenvik::EditorToolMode::Objects);
    // Dragging is on again with the moved pointer, so the tool mode is the one thing left that can
    // keep the rectangle unchanged.
    m_Editor->set_IsDragging(true);
    m_Display->Update();
    EXPECT_EQ(m_Rect->get_sizeDelta().x, size.x);
}
} // namespace GameTests
