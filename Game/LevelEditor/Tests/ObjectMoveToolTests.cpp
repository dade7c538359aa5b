// The object move tool: the grab of a mouse against the finger of a touch, the rectangle kept inside the
// level area, holder snaps left off the grid and surface snaps rounded onto it, a cancel that writes no
// undo step, the area of the editing state against the painted terrain of the building state, and one
// undo step per move in the building state, undone in turn with the bridge's steps.
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainCells.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/Placement/PlacementSnapper.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/LevelEditor/Tests/SnapTargets.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Libraries/Plugins/ShapeBuilder.h"
#include "ScriptAPI/Core/Quaternion.h"

namespace GameTests
{
using Brenvik::ElementHolder;
using Brenvik::LevelEditorObject;
using Brenvik::LevelState::kAltBuilding;
using Brenvik::LevelState::kStopped;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Scene for the move tool with a stepping simulation and a real snapper, so drags are tested
// against colliders rather than stubs. The move tool, undo history, interaction and input mode
// come from the base scene.
class ObjectMoveToolTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeSimulation();
        m_Stepper->StartStepping();
        m_Snapper = Make("Snapper")->AddComponent<Brenvik::PlacementSnapper>();
        MakeScene();
        // Mouse is the starting mode, so a drag keeps its grab offset unless a test switches to
        // touch.
        m_InputMode->SetMode(Brenvik::InputDevice::MouseKeyboard);
        Settle();
    }
    // A rock at the point, its anchor counting its changed events.
    Ref<LevelEditorObject> Rock(Vector3 at)
    {
        Ref<LevelEditorObject> rock = Place(kRock, at);
        // The counter belongs to the fixture, so the rocks made in one test all add to the same
        // number.
        rock->snapAnchor->add_changed(System::Action<>::FromLambda([this] { ++m_AnchorChanges; }));
        return rock;
    }
    // Presses and moves once but does not end the move, so a test can look at the object mid-drag
    // and must then call EndMove or CancelInteraction itself.
    void Drag(const Ref<LevelEditorObject>& object, Vector2 press, Vector2 to)
    {
        m_Move->BeginMove(object, object->snapAnchor, press);
        m_Move->Move(to, object->snapAnchor);
    }
    static Vector3 At(const Ref<LevelEditorObject>& object) { return object->get_transform()->get_position(); }
    Ref<ElementHolder> Holder(float x, float y, float width)
    {
        Ref<ElementHolder> holder = MakeSnapHolder(*this, x, y, width);
        // The collider has just been woken; the frames run here let the physics world take it in
        // before a drag searches for it.
        Settle();
        return holder;
    }
    void Ground(Vector2 from, Vector2 to)
    {
        MakeSnapChain(*this, {from, to});
        Settle();
    }

    Ref<Brenvik::PlacementSnapper> m_Snapper;
    int32_t m_AnchorChanges = 0;
};
} // namespace

TEST_F(ObjectMoveToolTest, AMouseKeepsItsGrabAndATouchPutsTheAnchorUnderTheFinger)
{
    // The rock starts at the origin and is pressed at (0.4, 0.3). The mouse keeps that offset, so
    // the pointer at (5.4, 3.3) gives (5.0, 3.0); the touch drops it and gives the pointer's own
    // point.
    const struct
    {
        const char* what;
        Brenvik::InputDevice inputMode;
        Vector3 end;
    } cases[] = {
        {"mouse", Brenvik::InputDevice::MouseKeyboard, Vector3{5.0f, 3.0f, 0.0f}},
        {"touch", Brenvik::InputDevice::Touch, Vector3{5.4f, 3.3f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_InputMode->SetMode(c.inputMode);
        Settle();
        Ref<LevelEditorObject> rock = Rock(Vector3{});
        // A fine step keeps 5.4 and 3.3 on the grid. With a step of 1 both cases would round to
        // (5, 3) and the test could not tell them apart.
        rock->snapAnchor->step = 0.1f;
        Drag(rock, Vector2{0.4f, 0.3f}, Vector2{5.4f, 3.3f});
        const Vector3 end = At(rock);
        // Compared with a tolerance because multiples of 0.1 are not exact in a float.
        EXPECT_NEAR(end.x, c.end.x, 1e-4f);
        EXPECT_NEAR(end.y, c.end.y, 1e-4f);
        m_Move->EndMove();
        EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::Idle);
        // Removed so that the next case starts with a single rock at the origin.
        m_Factory->Destroy(rock);
    }
}

TEST_F(ObjectMoveToolTest, ARectangleDraggedAgainstTheEdgeKeepsItsFourCornersInside)
{
    Ref<QuarnEngine::GameObject> go = Make("Box");
    // Kept inactive until kind and scale are set, so the object wakes as a box of its final size.
    go->SetActive(false);
    Ref<LevelEditorObject> box = go->AddComponent<LevelEditorObject>();
    box->kind = Brenvik::EditorObjectKindId::Box;
    // The scale counts as the reach to each side: the box extends 10 units left and right of its
    // centre and 4 up and down.
    go->get_transform()->set_localScale(Vector3{10.0f, 4.0f, 1.0f});
    go->SetActive(true);
    box->snapAnchor->add_changed(System::Action<>::FromLambda([this] { ++m_AnchorChanges; }));
    Settle();
    // The press on the centre leaves no grab offset, so the centre aims for (200, 76). Its limits
    // are 138 - 10 = 128 and 78 - 4 = 74. The height 76 lies inside the area itself, so clamping
    // only the centre would let the top corners out.
    Drag(box, Vector2{}, Vector2{200.0f, 76.0f});
    EXPECT_EQ(At(box), (Vector3{128.0f, 74.0f, 0.0f})) << "the far corner (138, 78) on the area's corner";
    EXPECT_EQ(m_AnchorChanges, 1) << "pulled away from the pointer";
    m_Move->EndMove();
}

TEST_F(ObjectMoveToolTest, AHolderSnapIsNotRoundedToTheGridAndASurfaceSnapIs)
{
    // 10.25 is off the whole-number grid on purpose: a rounded snap would show up as 10.
    Ref<ElementHolder> holder = Holder(10.25f, 0.0f, 3.0f);
    Ground(Vector2{-20.0f, 0.3f}, Vector2{-10.0f, 0.3f});
    Ref<LevelEditorObject> held = Rock(Vector3{});
    held->snapAnchor->snapToHolder = true;
    // The holder's top edge of 3 is wider than this minimum, so it qualifies.
    held->snapAnchor->minHolderWidth = 1.0f;
    Ref<OstrevanPlugins::ShapeBuilder> shape = held->get_gameObject()->AddComponent<OstrevanPlugins::ShapeBuilder>();
    Drag(held, Vector2{}, Vector2{10.3f, 1.0f});
    EXPECT_EQ(At(held), (Vector3{10.25f, 0.5f, 0.0f})) << "the midpoint of the holder's top edge";
    // Checked before EndMove: the object is attached while the drag is still going on.
    EXPECT_EQ(held->get_attachedTo().Get(), holder.Get());
    EXPECT_EQ(shape->rebuilds, 1) << "the object's shape follows each step";
    m_Move->EndMove();

    Ref<LevelEditorObject> standing = Rock(Vector3{-30.0f, 0.0f, 0.0f});
    standing->snapAnchor->snapToSurface = true;
    // The pointer is 0.7 above the ground edge, within the snapper's reach of 1.5. The nearest
    // point is (-15.2, 0.3), and rounding both coordinates gives (-15, 0), a little below the edge
    // itself.
    Drag(standing, Vector2{-30.0f, 0.0f}, Vector2{-15.2f, 1.0f});
    EXPECT_EQ(At(standing), (Vector3{-15.0f, 0.0f, 0.0f})) << "the edge's point (-15.2, 0.3), rounded";
    m_Move->EndMove();
}

TEST_F(ObjectMoveToolTest, ACancelPutsTheObjectBackWithoutAnUndoStep)
{
    // The building state is the one in which a finished move writes an undo step, so a count of 0
    // below is down to the cancel and not to the state.
    SetState(kAltBuilding);
    Ref<LevelEditorObject> rock = Rock(Vector3{3.0f, 4.0f, 0.0f});
    Drag(rock, Vector2{3.0f, 4.0f}, Vector2{20.0f, 10.0f});
    ASSERT_EQ(At(rock), (Vector3{20.0f, 10.0f, 0.0f}));
    // Takes the place of EndMove: it restores the position held at the press and also returns the
    // interaction to idle.
    m_Move->CancelInteraction();
    EXPECT_EQ(At(rock), (Vector3{3.0f, 4.0f, 0.0f}));
    EXPECT_EQ(m_Undo->get_StepCount(), 0);
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::Idle);
    EXPECT_TRUE(m_Interaction->get_Idle());
}

TEST_F(ObjectMoveToolTest, TheEditingStatesAreaIsFixedAndTheBuildingStatesThePaintedTerrainLessItsMargins)
{
    // Painted cells: columns 10 to 19, rows 5 to 14 (bounds 10..20 by 5..15 in cells).
    Ref<QuarnEngine::GameObject> gridObject = Make("Grid");
    // Never activated in this test, so the grid works with the cells put in by hand below.
    gridObject->SetActive(false);
    Ref<Brenvik::TerrainGrid> grid = gridObject->AddComponent<Brenvik::TerrainGrid>();
    grid->cells = ScriptRuntime::New<Brenvik::TerrainCells>(Brenvik::LevelArea::kColumns, Brenvik::LevelArea::kRows);
    // The arguments are centre and size: 15 ± 5 gives columns 10 to 20, and 10 ± 5 gives rows 5 to
    // 15.
    grid->cells->occupiedBounds.Ctor(Vector3{15.0f, 10.0f, 0.0f}, Vector3{10.0f, 10.0f, 0.0f});
    m_Move->terrainGrid = grid;
    const struct
    {
        Brenvik::LevelState state;
        // Only x and y are clamped; the z of 2 comes through in both states. The terrain's area
        // runs from (-102, -63) to (-84, -33), so the origin lands on its upper right corner and
        // (-200, -200) on its lower left.
        Vector3 point, clamped;
    } cases[] = {
        {kStopped, Vector3{0.0f, 0.0f, 2.0f}, Vector3{0.0f, 0.0f, 2.0f}},
        {kStopped, Vector3{-200.0f, 200.0f, 0.0f}, Vector3{-138.0f, 78.0f, 0.0f}},
        {kAltBuilding, Vector3{0.0f, 0.0f, 2.0f}, Vector3{-84.0f, -33.0f, 2.0f}},
        {kAltBuilding, Vector3{-200.0f, -200.0f, 0.0f}, Vector3{-102.0f, -63.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        // The same tool and grid serve all the cases, so the area has to follow the current state
        // at each call.
        SetState(c.state);
        EXPECT_EQ(m_Move->ClampToBounds(c.point), c.clamped);
    }
}

TEST_F(ObjectMoveToolTest, EachMoveInTheBuildingStateIsOneUndoStepTakenBackInTurnWithTheBridgesSteps)
{
    Ref<ElementHolder> holder = Holder(10.0f, 0.0f, 3.0f);
    SetState(kAltBuilding);
    Ref<LevelEditorObject> rock = Rock(Vector3{3.0f, 4.0f, 0.0f});
    rock->snapAnchor->snapToHolder = true;
    rock->snapAnchor->minHolderWidth = 1.0f;
    // The first move ends at (6, 4), out of the holder's reach, so it changes the position only.
    Drag(rock, Vector2{3.0f, 4.0f}, Vector2{6.0f, 4.0f});
    m_Move->EndMove();
    // The press is at the rock's new place, so there is no grab offset. The pointer at (10, 1) is
    // near the holder's top edge, and this move changes both position and attachment, yet must
    // count as one step.
    Drag(rock, Vector2{6.0f, 4.0f}, Vector2{10.0f, 1.0f});
    m_Move->EndMove();
    ASSERT_EQ(rock->get_attachedTo().Get(), holder.Get());
    ASSERT_EQ(m_Undo->get_StepCount(), 2) << "one step a move";
    // Stands in for a step of the bridge, pushed straight onto the history that the move tool also
    // writes to.
    Ref<Brenvik::UndoRecord> link = ScriptRuntime::New<Brenvik::UndoRecord>();
    link->kind = Brenvik::UndoRecord::kLinkCreated;
    m_Undo->Push(link);
    ASSERT_EQ(m_Undo->get_StepCount(), 3);
    ASSERT_TRUE(m_Undo->Undo());
    EXPECT_EQ(rock->get_attachedTo().Get(), holder.Get()) << "the bridge's newer step first";
    // One call has to take back both halves of the second move: the attachment and the position.
    ASSERT_TRUE(m_Undo->Undo());
    EXPECT_EQ(rock->get_attachedTo().Get(), nullptr) << "off the holder";
    EXPECT_EQ(At(rock), (Vector3{6.0f, 4.0f, 0.0f}));
    ASSERT_TRUE(m_Undo->Undo());
    EXPECT_EQ(At(rock), (Vector3{3.0f, 4.0f, 0.0f}));
    EXPECT_EQ(m_Undo->get_StepCount(), 0);

    // The same drag as the first one, now in the editing state, where it leaves the history empty.
    SetState(kStopped);
    Drag(rock, Vector2{3.0f, 4.0f}, Vector2{6.0f, 4.0f});
    m_Move->EndMove();
    EXPECT_EQ(m_Undo->get_StepCount(), 0) << "no undo while the level is edited";
}
} // namespace GameTests
