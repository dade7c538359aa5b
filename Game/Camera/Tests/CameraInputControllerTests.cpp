// The camera input controller: the bounds it keeps current per level state and the areas it gives them,
// pans against the bounds, zoom blocking and forcing, edge scrolling and focusing the level's views.
#include "Game/Camera/CameraViewPoint.h"
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <string>

namespace GameTests
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;

namespace
{
class CameraInputControllerTest : public CameraSceneFixture
{
public:
    void SetUp() override
    {
        CameraSceneFixture::SetUp();
        MakeBoundaryMarker(-50.0f, -20.0f);
        MakeBoundaryMarker(50.0f, 20.0f);
        MakeControlRig(1000.0f, 1000.0f); // a 20 x 20 view
    }
    static void ExpectArea(const Rect& r, float x, float y, float width, float height)
    {
        EXPECT_FLOAT_EQ(r.get_x(), x);
        EXPECT_FLOAT_EQ(r.get_y(), y);
        EXPECT_FLOAT_EQ(r.get_width(), width);
        EXPECT_FLOAT_EQ(r.get_height(), height);
    }
    void UseArea(float x, float y, float width, float height)
    {
        Rect area;
        area.Ctor(x, y, width, height);
        m_BuildingBounds->SetArea(area);
        m_SimulationBounds->SetArea(area);
        m_Input->set_CurrentBounds(m_BuildingBounds);
    }
    Ref<Brenvik::CameraViewPoint> MakeViewPoint(int32_t id, float x, float y, float size)
    {
        Ref<QuarnEngine::GameObject> go = Make("view point");
        go->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
        Ref<Brenvik::CameraViewPoint> point = go->AddComponent<Brenvik::CameraViewPoint>();
        point->viewId = id;
        point->baseSize = size;
        return point;
    }
};
} // namespace

TEST_F(CameraInputControllerTest, CurrentBoundsAndAreasFollowTheLevelStateRecomputingWhenLeavingStopped)
{
    m_Broadcaster->EnterBuilding(true);
    EXPECT_EQ(m_Input->get_CurrentBounds().Get(), m_BuildingBounds.Get());
    m_Broadcaster->StartSimulation(true);
    EXPECT_EQ(m_Input->get_CurrentBounds().Get(), m_SimulationBounds.Get());
    m_Broadcaster->Stop();
    EXPECT_EQ(m_Input->get_CurrentBounds().Get(), m_BuildingBounds.Get());
    ExpectArea(m_BuildingBounds->Area(), -230.0f, -140.0f, 460.0f, 280.0f);

    // The level grew while stopped: leaving the state recomputes the areas before the building bounds copy
    // the simulation's.
    MakeBoundaryMarker(80.0f, 30.0f);
    m_Broadcaster->EnterBuilding(true);
    ExpectArea(m_SimulationBounds->Area(), -50.0f, -20.0f, 130.0f, 50.0f);
    ExpectArea(m_BuildingBounds->Area(), -50.0f, -20.0f, 130.0f, 50.0f);
    EXPECT_EQ(m_Input->get_CurrentBounds().Get(), m_BuildingBounds.Get());
}

TEST_F(CameraInputControllerTest, PanMovesTheCameraOnlyAsFarAsTheBoundsAllow)
{
    struct Case
    {
        const char* name;
        float areaWidth;
        float startX;
        float dragPixels;
        float endX;
        float pointerMoved;
    };
    // 1000 pixels show 20 units: a drag of 100 pixels asks the camera to move 2 units the other way.
    const Case cases[] = {
        {"pinned", 10.0f, 0.0f, 100.0f, 0.0f, 0.0f},
        {"partly clamped", 24.0f, -1.0f, 100.0f, -2.0f, 50.0f},
        {"free", 100.0f, 1.0f, 100.0f, -1.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseArea(-c.areaWidth / 2.0f, -c.areaWidth / 2.0f, c.areaWidth, c.areaWidth);
        m_GameCamera->SetPosition(c.startX, 0.0f);
        m_Pointer->SetPoint(500.0f, 500.0f);
        const int32_t pulses = m_Cursor->updates;
        m_Input->HandlePan(false, Vector2{500.0f, 500.0f}, Vector2{c.dragPixels, 0.0f});
        EXPECT_NEAR(m_GameCamera->Position().x, c.endX, 1e-3f);
        EXPECT_NEAR(m_GameCamera->Position().y, 0.0f, 1e-3f);
        // The pointer follows the drag in proportion to the move the bounds allowed.
        EXPECT_NEAR(m_Pointer->get_Point().x, 500.0f + c.pointerMoved, 1e-2f);
        EXPECT_NEAR(m_Pointer->get_Point().y, 500.0f, 1e-2f);
        EXPECT_GT(m_Cursor->updates, pulses);
    }
}

TEST_F(CameraInputControllerTest, ForcedZoomIgnoresEveryBlockWhileUnforcedZoomHonoursThem)
{
    UseArea(-100.0f, -100.0f, 200.0f, 200.0f);
    m_GameCamera->SetPosition(3.0f, 4.0f);
    const float start = m_View->get_Zoom();
    m_Gate->blocked = true;
    m_Input->HandleZoom(false, 0.5f);
    EXPECT_EQ(m_View->get_Zoom(), start);
    m_Gate->blocked = false;
    m_Permissions->set_Permission14(false);
    m_Input->HandleZoom(false, 0.5f);
    EXPECT_EQ(m_View->get_Zoom(), start);
    m_Gate->blocked = true;
    m_Input->HandleZoom(true, 0.5f);
    EXPECT_FLOAT_EQ(m_View->get_Zoom(), start + 0.5f);
    EXPECT_TRUE(m_Input->get_lastMoveForced());
    EXPECT_EQ(m_GameCamera->Position().x, 3.0f); // about the view centre
    EXPECT_EQ(m_GameCamera->Position().y, 4.0f);
    m_Input->set_CurrentBounds(Ref<Brenvik::CameraBoundsController>());
    m_Input->HandleZoom(true, 0.5f); // nothing without bounds
    EXPECT_FLOAT_EQ(m_View->get_Zoom(), start + 0.5f);
}

TEST_F(CameraInputControllerTest, EdgeScrollAcceleratesTowardTheEdgeUnderTheMouseWithinEightPixelsOutside)
{
    struct Case
    {
        Vector2 mouse;
        Vector2 velocity;
    };
    // A 1000 x 1000 screen: a 10-pixel margin; one second at acceleration 0.5 (the maximum speed is 1).
    const Case cases[] = {
        {{0.0f, 500.0f}, {-0.5f, 0.0f}},   {{-7.9f, 500.0f}, {-0.5f, 0.0f}}, {{-8.0f, 500.0f}, {0.0f, 0.0f}},
        {{9.9f, 500.0f}, {-0.5f, 0.0f}},   {{10.0f, 500.0f}, {0.0f, 0.0f}},  {{990.0f, 500.0f}, {0.5f, 0.0f}},
        {{1007.9f, 500.0f}, {0.5f, 0.0f}}, {{1008.0f, 500.0f}, {0.0f, 0.0f}}, {{500.0f, 0.0f}, {0.0f, -0.5f}},
        {{0.0f, 995.0f}, {-0.5f, 0.5f}},
    };
    m_Input->edgeScrollAcceleration = 0.5f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mouse.x) + ", " + std::to_string(c.mouse.y));
        m_Input->edgeScrollVelocity = Vector2{0.0f, 0.0f};
        m_Input->UpdateEdgeScroll(c.mouse, Vector2{1000.0f, 1000.0f}, 1.0f);
        EXPECT_FLOAT_EQ(m_Input->edgeScrollVelocity.x, c.velocity.x);
        EXPECT_FLOAT_EQ(m_Input->edgeScrollVelocity.y, c.velocity.y);
    }
    m_Input->edgeScrollVelocity = Vector2{0.0f, 0.0f};
    for (int frame = 0; frame < 5; ++frame)
        m_Input->UpdateEdgeScroll(Vector2{0.0f, 0.0f}, Vector2{1000.0f, 1000.0f}, 1.0f);
    EXPECT_NEAR(m_Input->edgeScrollVelocity.get_magnitude(), 1.0f, 1e-5f);
}

TEST_F(CameraInputControllerTest, FocusDefaultFramesTheFirstStartViewOrTheAreaCentreAtForty)
{
    UseArea(10.0f, 20.0f, 100.0f, 60.0f);
    MakeViewPoint(1, 5.0f, 5.0f, 25.0f);
    MakeViewPoint(2, 6.0f, 6.0f, 25.0f);
    m_Input->FocusDefault();
    EXPECT_FLOAT_EQ(m_Mover->targetSize, 40.0f);
    EXPECT_FLOAT_EQ(m_Mover->targetPosition.x, 60.0f);
    EXPECT_FLOAT_EQ(m_Mover->targetPosition.y, 50.0f);

    MakeViewPoint(0, 7.0f, 8.0f, 30.0f);
    m_Input->FocusDefault();
    EXPECT_FLOAT_EQ(m_Mover->targetSize, 30.0f);
    EXPECT_FLOAT_EQ(m_Mover->targetPosition.x, 7.0f);
    EXPECT_FLOAT_EQ(m_Mover->targetPosition.y, 8.0f);
    RunFrames(120);
    // The view point lies left of where the bounds let a 60-unit view go: each frame clamps the camera
    // back to x 40 before the move's step pulls it a little toward the point again.
    EXPECT_NEAR(m_GameCamera->Position().x, 40.0f, 2.0f);
    EXPECT_NEAR(m_View->get_VisibleHalfHeight(), 30.0f, 0.15f);
}

TEST_F(CameraInputControllerTest, LevelExtentWithoutMarkersRaisesTheEmptySequenceFailure)
{
    ExpectArea(Brenvik::CameraInputController::LevelExtent(), -50.0f, -20.0f, 100.0f, 40.0f);
    for (Ref<QuarnEngine::GameObject>& go : m_Objects)
        if (go && go->get_name()->ToUtf8() == "extent")
            go->SetActive(false);
    std::string raised;
    try
    {
        Brenvik::CameraInputController::LevelExtent();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        raised = exception.Get()->GetClass()->GetName() + std::string(": ") + exception.Get()->GetMessage()->ToUtf8();
    }
    EXPECT_EQ(raised, "InvalidOperationException: Sequence contains no elements");
}

namespace
{
class CameraInputWithoutMarkersTest : public CameraSceneFixture
{
};
} // namespace

TEST_F(CameraInputWithoutMarkersTest, ALevelWithoutBoundaryMarkersLogsTheEmptySequenceFailureOnceWhenTheRunHasFinished)
{
    // The run has finished before the controller initialises: it frames the level at once, which needs the
    // level's extent.
    m_Broadcaster = MakeLevelState(0);
    m_FinishDetector->set_result(2);
    MakeControlRig(1000.0f, 1000.0f);
    RunFrames(5);
    EXPECT_EQ(CountLogged("Sequence contains no elements"), 1);
    EXPECT_EQ(m_GameCamera->Position().x, 0.0f) << "the camera stays where it was";
    EXPECT_EQ(m_GameCamera->Position().y, 0.0f);
}
} // namespace GameTests
