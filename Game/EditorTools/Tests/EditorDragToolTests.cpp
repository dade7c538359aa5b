// The handles' drag tools: the gate (editing state, object mode, one drag at a time), the object drag's
// pointer and its cancels (the cancel gesture with the flag clear and a secondary tap, each handing the
// start point to cancelled once), the point drag's two-point minimum length, merge on release, removal
// and no rebuild for a step that leaves the point in place, and the resize's snapped point (clamped into
// the level area before it is rounded).
#include "Game/LevelEditor/Tests/HandleToolScene.h"

#include <functional>
#include <vector>

namespace GameTests
{
using Brenvik::EditorMode;
using Brenvik::EditorPointDragTool;
using Brenvik::LevelEditorObject;
using Brenvik::LevelState;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Adds one list of cancel points to the handle scene, fed by the object drag and the resize alike,
// so an empty list shows that neither tool raised cancelled since the last clear. The point drag
// is not recorded here: its tests look at the point's position instead.
class EditorDragToolTest : public HandleToolScene
{
public:
    void SetUp() override
    {
        HandleToolScene::SetUp();
        MakeHandleScene();
        m_DragTool->add_cancelled(System::Action<Vector3>::FromLambda([this](Vector3 at) { m_Cancels.push_back(at); }));
        m_ResizeTool->add_cancelled(System::Action<Vector3>::FromLambda([this](Vector3 at) { m_Cancels.push_back(at); }));
    }

    std::vector<Vector3> m_Cancels;
};
} // namespace

TEST_F(EditorDragToolTest, ObjectDragReportsThePointerAndEndsIdle)
{
    Ref<LevelEditorObject> pad = Place(kRock, Vector3{});
    // The pointer (1, 2) and the object's point (3, 4) differ, so the test can tell which one is
    // kept as startPosition; the z of 7 must come out as 0.
    m_DragTool->BeginDrag(pad, Vector2{1.0f, 2.0f}, Vector3{3.0f, 4.0f, 7.0f});
    ASSERT_EQ(Mode(), EditorMode::Moving);
    EXPECT_FALSE(m_Interaction->get_Idle());
    EXPECT_EQ(m_DragTool->startPosition, (Vector3{3.0f, 4.0f, 0.0f})) << "z dropped";
    // Drag hands back the pointer's own point, with neither the grab gap of (2, 2) nor any
    // rounding applied: 5.5 stays 5.5.
    EXPECT_EQ(m_DragTool->Drag(Vector2{5.5f, -6.0f}), (Vector2{5.5f, -6.0f}));

    Ref<LevelEditorObject> other = Place(kRock, Vector3{10.0f, 0.0f, 0.0f});
    m_DragTool->BeginDrag(other, Vector2{}, Vector3{});
    EXPECT_EQ(m_DragTool->get_DragTarget().Get(), pad.Get()) << "a running drag is not taken over";

    // An ordinary end must not report a cancel, which the empty list at the bottom checks.
    m_DragTool->EndDrag();
    EXPECT_EQ(Mode(), EditorMode::Idle);
    EXPECT_TRUE(m_Interaction->get_Idle());
    EXPECT_FALSE(m_DragTool->get_DragTarget());
    EXPECT_EQ(m_DragTool->Drag(Vector2{5.0f, 5.0f}), (Vector2{})) << "no drag, no point";
    EXPECT_TRUE(m_Cancels.empty());
}

TEST_F(EditorDragToolTest, TheGateKeepsEveryToolStillOutsideEditing)
{
    struct Case
    {
        const char* name;
        Brenvik::LevelState state;
        Brenvik::EditorToolMode editorMode;
    };
    // Each case breaks one condition of the gate and keeps the other: the first two leave object
    // mode on with a wrong state, the third pairs a stopped level with terrain mode.
    const Case cases[] = {
        {"building state 9", LevelState::kAltBuilding, Brenvik::EditorToolMode::Objects},
        {"simulation", LevelState::kSimulation, Brenvik::EditorToolMode::Objects},
        {"terrain mode", LevelState::kStopped, Brenvik::EditorToolMode::Terrain},
    };
    // A line is used because the point tool needs a shape point, and the other two tools take the
    // same object.
    Ref<LevelEditorObject> line = MakeLine({Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f}});
    for (const Case& c : cases)
    {
        SetState(c.state);
        m_Editor->set_Mode(c.editorMode);
        m_DragTool->BeginDrag(line, Vector2{}, Vector3{});
        m_PointTool->BeginDrag(line, PointOf(line, 0), Vector2{});
        m_ResizeTool->BeginResize(line, 0.0f, 0.0f, 1.0f, 1.0f);
        EXPECT_EQ(Mode(), EditorMode::Idle) << c.name;
        EXPECT_FALSE(m_DragTool->get_DragTarget()) << c.name;
        EXPECT_FALSE(m_PointTool->get_Target()) << c.name;
        EXPECT_FALSE(m_ResizeTool->get_Target()) << c.name;
        EXPECT_EQ(m_ResizeTool->SnappedPoint(5.0f, 5.0f, 1.0f, Vector3{}), (Vector2{})) << c.name;
    }
}

TEST_F(EditorDragToolTest, CancelsHandTheStartPointOverOnce)
{
    struct Case
    {
        const char* name;
        std::function<void()> input;
        bool cancels;
    };
    // The flag decides for gesture 9 and the button for a tap, so each cancelling input is paired
    // with a near twin that must leave the drag running.
    const Case cases[] = {
        {"gesture 9, flag clear", [this] { CancelByGesture(false); }, true},
        {"tap with button 1", [this] { CancelByTap(1); }, true},
        {"gesture 9, flag set (over the interface)", [this] { CancelByGesture(true); }, false},
        {"tap with button 0", [this] { CancelByTap(0); }, false},
        {"drop gesture 8", [this] { m_Pointer->GestureEvent->Invoke(nullptr, Brenvik::EditorPointerInput::kDropGesture, false); }, false},
    };
    Ref<LevelEditorObject> pad = Place(kRock, Vector3{});
    for (const Case& c : cases)
    {
        m_Cancels.clear();
        m_DragTool->BeginDrag(pad, Vector2{}, Vector3{2.0f, 3.0f, 0.0f});
        c.input();
        if (c.cancels)
        {
            ASSERT_EQ(m_Cancels.size(), 1u) << c.name;
            EXPECT_EQ(m_Cancels[0], (Vector3{2.0f, 3.0f, 0.0f})) << c.name;
            EXPECT_EQ(Mode(), EditorMode::Idle) << c.name;
            EXPECT_TRUE(m_Interaction->get_Idle()) << c.name;
            EXPECT_FALSE(m_DragTool->get_DragTarget()) << c.name;
        }
        else
        {
            EXPECT_TRUE(m_Cancels.empty()) << c.name;
            EXPECT_EQ(Mode(), EditorMode::Moving) << c.name;
            // The drag is still running here and must be ended, or the next case's BeginDrag would
            // be refused.
            m_DragTool->EndDrag();
        }
    }
    m_Cancels.clear();
    CancelByGesture();
    EXPECT_TRUE(m_Cancels.empty()) << "nothing to cancel without a drag";

    // Pointer (0, 0) and edge (4, 1.5) differ, so the point received below is shown to be the
    // edge's start and not the grab.
    m_ResizeTool->BeginResize(pad, 0.0f, 0.0f, 4.0f, 1.5f);
    CancelByGesture();
    ASSERT_EQ(m_Cancels.size(), 1u) << "the resize is cancelled the same way";
    EXPECT_EQ(m_Cancels[0], (Vector3{4.0f, 1.5f, 0.0f}));
    EXPECT_EQ(Mode(), EditorMode::Idle);
}

// With two points the dragged one is kept at least 4 units from the other. A point that lands
// nearer is pushed out along its own direction, so (0, -1) becomes (0, -4); landing exactly on the
// other leaves no direction, and the start side is used instead.
TEST_F(EditorDragToolTest, TwoPointShapesKeepTheirMinimumLength)
{
    struct Case
    {
        const char* name;
        Vector2 pointer;
        Vector2 expected;
    };
    // The second point starts at (10, 0), the first stays at the origin; the grab is at the start point.
    const Case cases[] = {
        {"1 unit away: 4 away the same way", Vector2{1.0f, 0.0f}, Vector2{4.0f, 0.0f}},
        {"onto the other: 4 away towards the start", Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f}},
        {"1 unit below: 4 below", Vector2{0.0f, -1.0f}, Vector2{0.0f, -4.0f}},
        {"far enough: rounded", Vector2{6.4f, 2.6f}, Vector2{6.0f, 3.0f}},
        {"beyond the area: clamped", Vector2{500.0f, 0.0f}, Vector2{138.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        // A new line is made per case, since the last drag moved the point away from (10, 0), the
        // start that the second case takes its direction from.
        Ref<LevelEditorObject> line = MakeLine({Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f}});
        m_PointTool->BeginDrag(line, PointOf(line, 1), Vector2{10.0f, 0.0f});
        m_PointTool->Drag(PointOf(line, 1), c.pointer);
        EXPECT_EQ(PointOf(line, 1)->position, c.expected) << c.name;
        EXPECT_EQ(PointOf(line, 0)->position, (Vector2{})) << c.name;
        m_PointTool->EndDrag();
        // The count stays 2 even when the pointer was released on the other point, as the minimum
        // length keeps the two from coinciding and merging.
        EXPECT_EQ(ShapeOf(line)->points->Count(), 2) << c.name;
        EXPECT_EQ(Mode(), EditorMode::Idle) << c.name;
    }
}

TEST_F(EditorDragToolTest, ReleasedOntoAnotherPointMergesIntoIt)
{
    Ref<LevelEditorObject> line = MakeLine({Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f}, Vector2{10.0f, 10.0f}});
    Ref<Brenvik::ShapePoint> dragged = PointOf(line, 2);
    int32_t notified = 0;
    line->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&](Ostrevan::IChangeSource*) { ++notified; }));
    // The grab at (20, 20) is 10 right of and 10 above the point, a gap that is kept: a pointer at
    // (10.2, 9.8) puts the point at (0.2, -0.2), which rounds to (0, 0), right on the first point.
    m_PointTool->BeginDrag(line, dragged, Vector2{20.0f, 20.0f});
    m_PointTool->Drag(dragged, Vector2{10.2f, 9.8f});
    EXPECT_EQ(dragged->position, (Vector2{0.0f, 0.0f}));
    // The release merges the dragged point away: the two left are the first and the second, in
    // their old order.
    m_PointTool->EndDrag();
    ASSERT_EQ(ShapeOf(line)->points->Count(), 2);
    EXPECT_EQ(PointOf(line, 0)->position, (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(PointOf(line, 1)->position, (Vector2{10.0f, 0.0f}));
    EXPECT_GE(notified, 1) << "the object's listeners hear of the merge";
    EXPECT_FALSE(m_PointTool->get_Target());
}

TEST_F(EditorDragToolTest, RemovalNeedsThreePointsAndStepsInPlaceRebuildNothing)
{
    Ref<LevelEditorObject> two = MakeLine({Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f}});
    EditorPointDragTool::RemovePoint(two, PointOf(two, 0), true);
    EXPECT_EQ(ShapeOf(two)->points->Count(), 2) << "two points stay";

    Ref<LevelEditorObject> three = MakeLine({Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.0f}, Vector2{10.0f, 10.0f}});
    Ref<Brenvik::ShapePoint> middle = PointOf(three, 1);
    EditorPointDragTool::RemovePoint(three, middle, true);
    ASSERT_EQ(ShapeOf(three)->points->Count(), 2);
    // Index 1 now names the former third point, which moved up when the middle one went; the drag
    // below grabs this one.
    EXPECT_EQ(PointOf(three, 1)->position, (Vector2{10.0f, 10.0f}));

    m_PointTool->BeginDrag(three, PointOf(three, 1), Vector2{10.0f, 10.0f});
    const int32_t before = m_ShapeChanges;
    m_PointTool->Drag(PointOf(three, 1), Vector2{10.3f, 9.6f});
    EXPECT_EQ(m_ShapeChanges, before) << "the rounded point did not move: no rebuild";
    // x moves to 12 while 9.6 rounds back to 10, so the point really changes and exactly one
    // rebuild follows.
    m_PointTool->Drag(PointOf(three, 1), Vector2{12.0f, 9.6f});
    EXPECT_EQ(m_ShapeChanges, before + 1);
    EXPECT_EQ(PointOf(three, 1)->position, (Vector2{12.0f, 10.0f}));

    CancelByTap();
    EXPECT_EQ(PointOf(three, 1)->position, (Vector2{10.0f, 10.0f})) << "a cancel puts the point back";
    EXPECT_EQ(Mode(), EditorMode::Idle);
    m_PointTool->Drag(PointOf(three, 1), Vector2{30.0f, 30.0f});
    EXPECT_EQ(PointOf(three, 1)->position, (Vector2{10.0f, 10.0f})) << "no step after the cancel";
}

TEST_F(EditorDragToolTest, ResizePointsAreClampedBeforeTheyAreRounded)
{
    Ref<LevelEditorObject> box = Place(kRock, Vector3{});
    // The grab lies 6 right of and 8 above the edge point, and that gap is taken off each pointer:
    // (12.9, 10) gives (6.9, 2), and a step of 3 rounds it to (6, 3).
    m_ResizeTool->BeginResize(box, 10.0f, 10.0f, 4.0f, 2.0f);
    ASSERT_EQ(Mode(), EditorMode::Moving);
    // The edge follows the pointer's displacement from the grab.
    EXPECT_EQ(m_ResizeTool->SnappedPoint(12.9f, 10.0f, 3.0f, Vector3{}), (Vector2{6.0f, 3.0f}));
    // 200 + 0.5 rounded first would be 201, clamped 138; clamped first it is 138.5, rounded 138, less 0.5.
    EXPECT_EQ(m_ResizeTool->SnappedPoint(206.0f, 10.0f, 3.0f, Vector3{0.5f, 0.0f, 0.0f}), (Vector2{137.5f, 3.0f}));
    m_ResizeTool->EndResize();
    EXPECT_EQ(Mode(), EditorMode::Idle);
    EXPECT_FALSE(m_ResizeTool->get_Target());
    EXPECT_EQ(m_ResizeTool->SnappedPoint(12.9f, 10.0f, 3.0f, Vector3{}), (Vector2{})) << "outside a resize";
}
} // namespace GameTests
