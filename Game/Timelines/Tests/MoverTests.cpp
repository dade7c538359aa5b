// Path and rotation movers in the level scene, posed by their timeline in the stepper's steps (0.02 s):
// a rotation's angles per step (a phase before the start, a child without bodies, an inactive body turned
// through its transform), a switched group driving it, angle 0, the captured start angle, the range fill
// and start marker, and a path mover's points, alignment, inactive bodies, missing bodies and duration.
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/Timelines/MoverPhase.h"
#include "Game/Timelines/PathMover.h"
#include "Game/Timelines/RotationMover.h"
#include "Game/Timelines/RotationRangeFill.h"
#include "Game/Timelines/RotationStartMarker.h"
#include "Game/Timelines/Tests/TimelineSceneFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <algorithm>
#include <cmath>
#include <string>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::FarseerRigidbody;
using Brenvik::PathMover;
using Brenvik::RotationMover;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
constexpr float kMoverStep = SimulationSceneFixture::kFixedStep;

// Builds its objects inactive, so that a test can set fields and add children before it activates
// the mover's object and the components wake.
class MoverTest : public TimelineSceneFixture
{
public:
    Ref<GameObject> Object(const char* name, const Ref<GameObject>& parent = {})
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
        // Only an object without a parent is put in the scene's list of roots; the others belong
        // to their parent.
        if (parent)
            made->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Scene.roots.push_back(made);
        made->SetActive(false);
        return made;
    }
    // A kinematic box below the parent, active or not.
    Ref<FarseerRigidbody> Body(const Ref<GameObject>& parent, const char* name, float x, float y, bool active = true)
    {
        Ref<GameObject> go = Object(name, parent);
        // A z other than 0 lets the path test tell a body that keeps its z from one moved through
        // its transform.
        go->get_transform()->set_position(Vector3{x, y, 3.0f});
        Ref<FarseerRigidbody> body = go->AddComponent<FarseerRigidbody>();
        body->bodyType = 1;
        go->AddComponent<Brenvik::FarseerBoxCollider>()->size = Vector2{1.0f, 0.2f};
        // Comes last, after the body and its collider are set up; the object still waits for its
        // parent to become active.
        go->SetActive(active);
        return body;
    }
    // A mover of type T with its timeline on one inactive object.
    template <class T> Ref<T> Mover(bool startsRunning = true)
    {
        Ref<GameObject> holder = Object("Mover");
        holder->AddComponent<Brenvik::AnimationTimeline>()->startsRunning = startsRunning;
        return holder->template AddComponent<T>();
    }
    static float ZOf(const Ref<QuarnEngine::Transform>& transform)
    {
        // Euler angles are read here as 0 to 360; this brings them to the range of the expected
        // values, so 300 becomes -60.
        const float z = transform->get_eulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }
};

// The rotation u of a body at a time, by the mover's rule.
float RotationAt(float startAngle, float angle, float speed, float seconds)
{
    // With start 30, angle -90 and speed 180, 0.1 s is a fifth of the turn and gives 30 - 18 = 12.
    // The angle must not be 0, since it divides.
    return startAngle + angle * std::clamp(seconds * speed / std::abs(angle), 0.0f, 1.0f);
}
} // namespace

// Compares three bodies with the formula at each of 40 steps: one plain, one with a phase and one
// inactive.
TEST_F(MoverTest, ARotationMoverTurnsItsBodiesStepByStepAndHoldsAtTheEnd)
{
    BuildSwitchScene();
    Ref<RotationMover> mover = Mover<RotationMover>();
    mover->startAngle = 30;
    mover->angle = -90;
    // 90 degrees at 180 a second take 0.5 s, which is 25 steps.
    mover->speed = 180;
    Ref<GameObject> holder = mover->get_gameObject();
    Ref<FarseerRigidbody> arm = Body(holder, "Arm", 0.0f, 8.0f);
    Ref<GameObject> empty = Object("Empty", holder);
    // A phase alone makes no entry; a body is needed too.
    empty->AddComponent<Brenvik::MoverPhase>()->offset = 5.0f;
    Ref<FarseerRigidbody> late = Body(holder, "Late", 3.0f, 8.0f);
    // A negative phase delays the turn by 0.2 s: this body holds 30 degrees for ten steps and ends
    // at step 35, still inside the loop.
    late->get_gameObject()->AddComponent<Brenvik::MoverPhase>()->offset = -0.2f;
    Ref<FarseerRigidbody> hidden = Body(holder, "Hidden", 6.0f, 8.0f, false);
    holder->SetActive(true);
    Steps(3);
    ASSERT_EQ(mover->entries->Count(), 3) << "the child without bodies is skipped";
    EXPECT_TRUE((*mover->entries)[0]->body == arm);
    EXPECT_EQ((*mover->entries)[1]->offset, -0.2f);
    EXPECT_TRUE((*mover->entries)[2]->body == hidden);
    EXPECT_FLOAT_EQ(mover->GetDuration(), 0.5f);

    Enter(LevelState::kSimulation);
    ASSERT_TRUE(arm->get_hasBody());
    EXPECT_NEAR(arm->get_rotation(), 30.0f, 1e-3f) << "posed at 0 by the state entry";
    for (int32_t step = 1; step <= 40; ++step)
    {
        SCOPED_TRACE(testing::Message() << "step " << step);
        m_Stepper->Step();
        // Taken from the step number and not summed up, so the expected value does not share the
        // timeline's rounding.
        const float seconds = step * kMoverStep;
        EXPECT_NEAR(arm->get_rotation(), RotationAt(30.0f, -90.0f, 180.0f, seconds), 1e-3f);
        EXPECT_NEAR(late->get_rotation(), RotationAt(30.0f, -90.0f, 180.0f, seconds - 0.2f), 1e-3f);
        // The margin is wider because this angle is read back through a quaternion.
        EXPECT_NEAR(ZOf(hidden->get_transform()), RotationAt(30.0f, -90.0f, 180.0f, seconds), 1e-2f)
            << "an inactive body turns through its transform";
    }
    EXPECT_NEAR(arm->get_rotation(), -60.0f, 1e-3f) << "reached at step 25 and held";
}

TEST_F(MoverTest, ASwitchedGroupTurnsARotationMoverInAPhysicsRun)
{
    BuildSwitchScene();
    // The timeline does not start with the run, so that only the switch can set it going.
    Ref<RotationMover> mover = Mover<RotationMover>(false);
    mover->angle = 90;
    mover->speed = 90;
    Ref<FarseerRigidbody> arm = Body(mover->get_gameObject(), "Arm", 0.0f, 8.0f);
    mover->get_gameObject()->SetActive(true);
    Steps(2);
    // The probe is left empty: the mover itself is the timeline's target and gives the group its
    // duration of 90 / 90 = 1 s.
    Timed timed{mover->get_gameObject()->GetComponent<Brenvik::AnimationTimeline>(), {}};
    MakeGroup<Brenvik::SwitchedTimelineGroup>(Brenvik::TimelineGroupMode::kOnce, {timed});
    Enter(LevelState::kSimulation);
    for (int32_t step = 1; step <= 10; ++step)
    {
        m_Stepper->Step();
        EXPECT_NEAR(arm->get_rotation(), 0.0f, 1e-4f) << "switched off: still";
    }
    m_Switch->SetOn(true);
    // Steps count from the switch-on. The turn ends at step 50, and the ten steps after it check
    // that the body holds 90 degrees when the cycle is over.
    for (int32_t step = 1; step <= 60; ++step)
    {
        SCOPED_TRACE(testing::Message() << "step " << step);
        m_Stepper->Step();
        EXPECT_NEAR(arm->get_rotation(), RotationAt(0.0f, 90.0f, 90.0f, step * kMoverStep), 1e-3f);
    }
}

TEST_F(MoverTest, ARotationMoverOfAngleZeroKeepsItsStartAngle)
{
    BuildSwitchScene();
    Ref<RotationMover> mover = Mover<RotationMover>();
    mover->startAngle = 45;
    // Takes the branch of Evaluate that leaves out the division.
    mover->angle = 0;
    Ref<FarseerRigidbody> arm = Body(mover->get_gameObject(), "Arm", 0.0f, 8.0f);
    mover->get_gameObject()->SetActive(true);
    Steps(3);
    Enter(LevelState::kSimulation);
    Steps(10);
    EXPECT_NEAR(arm->get_rotation(), 45.0f, 1e-3f);
    EXPECT_EQ(mover->GetDuration(), 0.0f);
}

TEST_F(MoverTest, CaptureStartAngleStoresTheRoundedZAngleAndResetsTheTransform)
{
    struct Case
    {
        float z;
        int32_t stored;
    };
    // -30 is read back as 330, and 359.6 rounds to 360 and wraps to 0. A z of 0.2 is not near
    // enough to 0 to be skipped, so it stores 0, while exactly 0 leaves the 7 set before.
    const Case cases[] = {{-30.0f, 330}, {359.6f, 0}, {0.2f, 0}, {0.0f, 7}, {90.4f, 90}};
    BuildSwitchScene();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "z " << c.z);
        // Needs neither a timeline nor bodies, since the capture works on the mover's own
        // transform.
        Ref<RotationMover> mover = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Mover"))
                                       ->AddComponent<RotationMover>();
        mover->startAngle = 7;
        mover->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, c.z));
        mover->CaptureStartAngle();
        EXPECT_EQ(mover->startAngle, c.stored);
        EXPECT_NEAR(ZOf(mover->get_transform()), 0.0f, 1e-4f);
        // The object was never added to the scene's roots, so each case removes its own.
        QuarnEngine::Object::DestroyImmediate(mover->get_gameObject());
    }
}

TEST_F(MoverTest, TheRangeFillAndStartMarkerShowTheMoversRange)
{
    struct Case
    {
        int32_t angle;
        bool clockwise;
        float amount;
    };
    // 90 / 360 = 0.25 for either sign, with the sign kept in the direction; 720 / 360 = 2 shows
    // that the amount is limited to a full circle.
    const Case cases[] = {{90, false, 0.25f}, {-90, true, 0.25f}, {720, false, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        BuildSwitchScene();
        Ref<RotationMover> mover = Mover<RotationMover>();
        mover->angle = c.angle;
        mover->startAngle = 60;
        Ref<GameObject> fill = Object("Fill", mover->get_gameObject());
        Ref<QuarnEngine::UI::Image> image = fill->AddComponent<QuarnEngine::UI::Image>();
        Ref<Brenvik::RotationRangeFill> range = fill->AddComponent<Brenvik::RotationRangeFill>();
        Ref<GameObject> marker = Object("Marker", mover->get_gameObject());
        Ref<Brenvik::RotationStartMarker> start = marker->AddComponent<Brenvik::RotationStartMarker>();
        mover->get_gameObject()->SetActive(true);
        fill->SetActive(true);
        marker->SetActive(true);
        // Gives the initializing coroutines time to find the mover above them and the image.
        Steps(3);
        ASSERT_TRUE(range->rotationMover == mover);
        // Called directly, so the checks do not depend on when the refresh would come by itself.
        range->OnRefresh();
        start->OnRefresh();
        EXPECT_EQ(image->get_fillClockwise(), c.clockwise);
        EXPECT_FLOAT_EQ(image->get_fillAmount(), c.amount);
        EXPECT_NEAR(marker->get_transform()->get_localEulerAngles().z, 60.0f, 1e-3f);
        TearDownScene();
    }
}

TEST_F(MoverTest, APathMoverPlacesAndAlignsItsBodiesAlongThePath)
{
    BuildSwitchScene();
    // The timeline stays still, so the poses come from the direct calls to Evaluate below.
    Ref<PathMover> mover = Mover<PathMover>(false);
    Ref<GameObject> holder = mover->get_gameObject();
    Ref<Brenvik::LevelPath> path = Object("Path")->AddComponent<Brenvik::LevelPath>();
    Ref<System::Collections::Generic::List<Vector2>> points = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    // Two legs of 10 at a right angle, so both the position and the direction change at the
    // corner.
    for (Vector2 p : {Vector2{0.0f, 8.0f}, Vector2{10.0f, 8.0f}, Vector2{10.0f, 18.0f}})
        points->Add(p);
    path->SetPoints(points);
    ASSERT_FLOAT_EQ(path->get_length(), 20.0f);
    mover->path = path;
    // A straight line from 0 to 1 makes the fraction of the path equal to speed * time plus the
    // phase.
    mover->curve = QuarnEngine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    mover->alignRotation = true;
    mover->speed = 0.5f;
    Ref<FarseerRigidbody> rider = Body(holder, "Rider", 0.0f, 8.0f);
    Ref<FarseerRigidbody> hidden = Body(holder, "Hidden", 0.0f, 8.0f, false);
    // Has a phase but no body of its own; the body sits one level below and still gets the phase.
    Ref<GameObject> phased = Object("Phased", holder);
    phased->AddComponent<Brenvik::MoverPhase>()->offset = 0.25f;
    Ref<FarseerRigidbody> ahead = Body(phased, "Ahead", 0.0f, 8.0f);
    phased->SetActive(true);
    holder->SetActive(true);
    Steps(3);
    Enter(LevelState::kSimulation);
    ASSERT_EQ(mover->entries->Count(), 3);
    ASSERT_TRUE(rider->get_hasBody());

    struct Case
    {
        float time;
        Vector2 rider;
        float riderAngle;
        Vector2 ahead;
    };
    // speed 0.5: time 1 is half the path; the phase adds a quarter of it.
    const Case cases[] = {{0.0f, {0.0f, 8.0f}, -90.0f, {5.0f, 8.0f}},
                          {0.5f, {5.0f, 8.0f}, -90.0f, {10.0f, 8.0f}},
                          {1.5f, {10.0f, 13.0f}, 0.0f, {10.0f, 18.0f}}};
    // At time 1.5 the fraction is 0.75, or 15 of 20: the whole first leg and 5 up the second, at
    // (10, 13). With the phase it is 1, the end of the path. Angle 0 points along +y, so the first
    // leg, along +x, gives -90.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "time " << c.time);
        mover->Evaluate(c.time);
        EXPECT_NEAR(rider->get_position().x, c.rider.x, 1e-3f);
        EXPECT_NEAR(rider->get_position().y, c.rider.y, 1e-3f);
        EXPECT_NEAR(rider->get_rotation(), c.riderAngle, 1e-2f);
        EXPECT_NEAR(rider->get_transform()->get_position().z, 3.0f, 1e-5f) << "the body keeps its z";
        EXPECT_NEAR(ahead->get_position().x, c.ahead.x, 1e-3f);
        EXPECT_NEAR(ahead->get_position().y, c.ahead.y, 1e-3f);
        const Vector3 moved = hidden->get_transform()->get_position();
        EXPECT_NEAR(moved.x, c.rider.x, 1e-3f);
        EXPECT_NEAR(moved.y, c.rider.y, 1e-3f);
        EXPECT_EQ(moved.z, 0.0f) << "an inactive body moves by its transform";
        EXPECT_NEAR(ZOf(hidden->get_transform()), 0.0f, 1e-4f) << "no physics body: not turned";
    }

    // Removes only the entry and marks the list for a rebuild; the body is still below the mover,
    // so the rebuild finds it again.
    mover->RemoveBody(ahead);
    EXPECT_EQ(mover->entries->Count(), 2);
    EXPECT_TRUE(mover->needsRebuild);
    Enter(LevelState::kBuilding);
    EXPECT_EQ(mover->entries->Count(), 3) << "rebuilt from the hierarchy at the next state entry";

    // Scripts' exceptions arrive as one C++ type that carries the managed one, so the test looks
    // inside it; a different managed exception leaves the flag false and the test fails.
    bool raised = false;
    try
    {
        mover->Duration();
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        raised = e.Is<System::NotImplementedException>();
    }
    EXPECT_TRUE(raised);
}

TEST_F(MoverTest, APathMoverWithoutBodiesReportsOneError)
{
    BuildSwitchScene();
    // Starts before the mover is activated, because the error is reported while it collects its
    // entries.
    LogCapture log;
    Ref<PathMover> mover = Mover<PathMover>();
    // An active child without a body, so the mover has something to look through and still finds
    // nothing.
    Object("NoBodies", mover->get_gameObject())->SetActive(true);
    mover->get_gameObject()->SetActive(true);
    Steps(3);
    EXPECT_EQ(mover->entries->Count(), 0);
    int32_t errors = 0;
    for (LogType type : log.GetConsoleTypes())
        errors += type == LogType::Error ? 1 : 0;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.HasEntryContaining("no bodies"));
    // Steps a run with the empty list of entries, which must pass without an exception.
    Enter(LevelState::kSimulation);
    Steps(2);
}
} // namespace GameTests
