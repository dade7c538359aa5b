// The camera mover's damped move and zoom, how they give way to the player, and the inertial motion.
#include "Game/Camera/InertialMotion.h"
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Time.h"

namespace GameTests
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;

namespace
{
// The area spans 1000 units each way from the origin. Even at the largest half-height of 100 the
// view can reach 900 in x and y, so the targets used here, 50 at most, are never cut short by the
// bounds.
class CameraMoverTest : public CameraSceneFixture
{
public:
    void SetUp() override
    {
        CameraSceneFixture::SetUp();
        MakeControlRig(1000.0f, 1000.0f);
        Rect everywhere;
        everywhere.Ctor(-1000.0f, -1000.0f, 2000.0f, 2000.0f);
        m_BuildingBounds->SetArea(everywhere);
        m_SimulationBounds->SetArea(everywhere); // both clamp every frame
        m_Input->set_CurrentBounds(m_BuildingBounds);
    }
};
} // namespace

// No frame runs between the call and the checks, so the position must be set inside MoveTo itself,
// exactly and without damping.
TEST_F(CameraMoverTest, MoveWithNoDurationPlacesTheCameraAtOnceWithoutARoutine)
{
    m_Mover->MoveTo(12.0f, -3.0f, 0.0f);
    EXPECT_EQ(m_GameCamera->Position().x, 12.0f);
    EXPECT_EQ(m_GameCamera->Position().y, -3.0f);
    EXPECT_TRUE(m_Mover->moveRoutine.IsNull());
}

TEST_F(CameraMoverTest, MoveToANearPointEndsAtItsSecondStepWithoutMoving)
{
    // The target is about 0.07 units away. The routine still starts, with status 1 while it runs
    // and 2 once it has ended, and closes on the next frame leaving the camera exactly at the
    // origin.
    m_Mover->MoveTo(0.05f, 0.05f, 0.5f);
    ASSERT_FALSE(m_Mover->moveRoutine.IsNull());
    EXPECT_EQ(m_Mover->moveRoutine->get_Status(), 1);
    RunFrame();
    EXPECT_EQ(m_Mover->moveRoutine->get_Status(), 2);
    EXPECT_EQ(m_GameCamera->Position().x, 0.0f);
    EXPECT_EQ(m_GameCamera->Position().y, 0.0f);
}

TEST_F(CameraMoverTest, MoveDampsTowardTheTargetAndArrives)
{
    m_Mover->MoveTo(20.0f, 10.0f, 0.2f);
    RunFrame();
    EXPECT_GT(m_GameCamera->Position().x, 0.0f);
    EXPECT_LT(m_GameCamera->Position().x, 20.0f);
    // A step of the mover counts as a forced move, whereas an unforced pan by the player leaves
    // this flag false.
    EXPECT_TRUE(m_Input->get_lastMoveForced());
    RunFrames(200);
    EXPECT_NEAR(m_GameCamera->Position().x, 20.0f, 0.1f);
    EXPECT_NEAR(m_GameCamera->Position().y, 10.0f, 0.1f);
    EXPECT_EQ(m_Mover->moveRoutine->get_Status(), 2);
}

TEST_F(CameraMoverTest, ZoomTargetsTheNearestLimitWhenTheSizeIsOutsideThem)
{
    // The rig's limits are 5 and 100, so 500 becomes 100, 1 becomes 5 and 30 stays. Each zoom
    // starts from the size the previous one reached.
    for (const float size : {500.0f, 1.0f, 30.0f})
    {
        SCOPED_TRACE(size);
        m_Mover->ZoomTo(size, 0.2f);
        EXPECT_FLOAT_EQ(m_Mover->targetSize, size > 100.0f ? 100.0f : size < 5.0f ? 5.0f : size);
        RunFrames(100);
        EXPECT_NEAR(m_View->get_VisibleHalfHeight(), m_Mover->targetSize, 0.15f);
    }
}

TEST_F(CameraMoverTest, PlayerPanStopsAMoveWhereThePlayerLeftTheCamera)
{
    m_Mover->MoveTo(50.0f, 0.0f, 1.0f);
    RunFrames(3);
    m_Input->HandlePan(false, Vector2{500.0f, 500.0f}, Vector2{100.0f, 0.0f});
    // Read after the pan, so the test need not know how far three frames of damping had taken the
    // camera. The later frames must leave exactly this position.
    const Vector2 left = m_GameCamera->Position();
    EXPECT_FALSE(m_Input->get_lastMoveForced());
    RunFrames(3);
    EXPECT_EQ(m_Mover->moveRoutine->get_Status(), 2);
    EXPECT_EQ(m_GameCamera->Position().x, left.x);
    EXPECT_EQ(m_GameCamera->Position().y, left.y);
}

TEST_F(CameraMoverTest, SecondMoveFinishesTheFirstAndStartsFromRestWhereTheCameraIs)
{
    m_Mover->MoveTo(50.0f, 0.0f, 0.5f);
    RunFrames(4);
    // The second MoveTo replaces moveRoutine, so the first handle is kept here to see that it was
    // finished.
    Ref<Ostrevan::RoutineHandle> first = m_Mover->moveRoutine;
    const Vector2 from = m_GameCamera->Position();
    // Aiming at the camera's present x means that speed left over from the first move would show
    // as sideways drift.
    m_Mover->MoveTo(from.x, 30.0f, 0.5f);
    EXPECT_EQ(first->get_Status(), 2);
    EXPECT_EQ(m_GameCamera->Position().y, from.y); // the new routine's first step waits a frame
    RunFrame();
    // The expected step repeats the damping from zero velocity, with the same 0.5 smoothing time
    // and the delta time of the frame just run.
    Vector2 velocity{0.0f, 0.0f};
    const Vector2 expected = Vector2::SmoothDamp(from, Vector2{from.x, 30.0f}, velocity, 0.5f, 1000.0f, QuarnEngine::Time::get_deltaTime());
    EXPECT_NEAR(m_GameCamera->Position().x, from.x, 1e-4f); // no sideways speed carried over
    EXPECT_NEAR(m_GameCamera->Position().y, expected.y, 1e-4f);
}

TEST(InertialMotion, GlideDecaysBySpeedAndStopsBelowOneUnitPerSecondWhenReleased)
{
    struct Case
    {
        float speed;
        float velocityAfter;
        float moved;
    };
    // Over one second the speed falls to a twentieth, and the decayed speed is what moves the
    // position: 100 becomes 5 and moves 5 units. 10 would become 0.5, which is below 1, so the
    // velocity drops to zero, nothing moves and Update returns false.
    for (const Case c : {Case{100.0f, 5.0f, 5.0f}, Case{10.0f, 0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.speed);
        Ref<Brenvik::InertialMotion> motion = ScriptRuntime::New<Brenvik::InertialMotion>();
        motion->set_Position(Vector2{2.0f, 3.0f});
        motion->EndDrag();
        motion->velocity = Vector2{c.speed, 0.0f};
        EXPECT_EQ(motion->Update(1.0f), c.moved != 0.0f);
        EXPECT_NEAR(motion->velocity.x, c.velocityAfter, 1e-4f);
        EXPECT_NEAR(motion->get_Position().x, 2.0f + c.moved, 1e-4f);
        EXPECT_EQ(motion->get_Position().y, 3.0f);
    }
}

TEST(InertialMotion, DragTracksTheVelocityAndAFrameOfNoTimeKeepsItFinite)
{
    Ref<Brenvik::InertialMotion> motion = ScriptRuntime::New<Brenvik::InertialMotion>();
    motion->BeginDrag();
    motion->MoveBy(Vector2{1.0f, 0.0f});
    EXPECT_TRUE(motion->Update(0.05f)); // blends half-way toward 20 units per second
    EXPECT_NEAR(motion->velocity.x, 10.0f, 1e-4f);
    motion->MoveBy(Vector2{1.0f, 0.0f});
    // Dividing the distance moved by no time would give an infinite speed, so the velocity stays
    // at 10. Update still returns true because the position changed.
    EXPECT_TRUE(motion->Update(0.0f));
    EXPECT_NEAR(motion->velocity.x, 10.0f, 1e-4f);
    // Nothing moved since the last update, so a drag held still reports no change.
    EXPECT_FALSE(motion->Update(0.05f));
    motion->EndDrag();
    EXPECT_TRUE(motion->Update(0.1f));
    // The two drags account for 2 units. Anything beyond them comes from the velocity that
    // survived the still frame and glides on after the release.
    EXPECT_GT(motion->get_Position().x, 2.0f);
}
} // namespace GameTests
