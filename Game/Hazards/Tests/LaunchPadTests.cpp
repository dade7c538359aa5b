// Launch pads in the switch scene: one launch for two contacts of a step, entities in state 1 never,
// the launch velocity with and without the formation lift, foreign fixtures; the flight path's length and
// its thinning, and the path redrawn when the pad is moved in the editing state.
#include "Game/Hazards/LaunchPad.h"
#include "Game/Hazards/LaunchTrajectory.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LevelObjectTestScripts.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "ScriptAPI/Physics2D/Physics2D.h"

#include <cmath>
#include <vector>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::FarseerRigidbody;
using Brenvik::LaunchPad;
using Brenvik::LaunchTrajectory;
using Brenvik::TrajectoryPoint;
using Brenvik::Vehicle;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Height of the pad's top face. MakePad centres a box 0.2 high at kPadTop - 0.1 = 3.9, so its face
// lies at 3.9 + 0.1 = 4.0, the height VehicleOnPad places the vehicle at. A change to the box's
// height needs the same change to that offset.
constexpr float kPadTop = 4.0f;

// Adds a pad, a vehicle just above it and comparisons over all of the vehicle's bodies to the
// switch scene. The contact tests hand fixtures to the pad themselves, which fixes the number and
// order of contacts instead of leaving them to the way the vehicle settles.
class LaunchPadTest : public SwitchSceneFixture
{
public:
    // The object is switched on only after its body, box and launch settings are in place, so the
    // pad becomes active with its final values. The angle is in degrees, counter-clockwise from
    // straight up: 0 throws up, 90 to the left, -30 up and to the right.
    Ref<LaunchPad> MakePad(float angle, float speed, bool keepFormation)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Pad"));
        m_Scene.roots.push_back(made);
        made->SetActive(false);
        made->get_transform()->set_position(Vector3{-40.0f, kPadTop - 0.1f, 0.0f});
        made->AddComponent<FarseerRigidbody>()->bodyType = 0;
        made->AddComponent<Brenvik::FarseerBoxCollider>()->size = Vector2{6.0f, 0.2f};
        Ref<LaunchPad> pad = made->AddComponent<LaunchPad>();
        pad->launchAngle = angle;
        pad->launchSpeed = speed;
        pad->keepFormation = keepFormation;
        made->SetActive(true);
        return pad;
    }
    Ref<Vehicle> VehicleOnPad()
    {
        Ref<Vehicle> vehicle = DropVehicle(-40.0f, kPadTop, 0, 0.02f);
        Steps(3);
        Simulate(0);
        return vehicle;
    }
    static std::vector<Vector2> Positions(const Ref<Vehicle>& vehicle)
    {
        // Values are copied out, so a list taken before a launch is not changed by it. Index i
        // stands for the same body in both lists, which lets the formation test compare them
        // pairwise.
        std::vector<Vector2> at;
        Ref<System::Collections::Generic::List<FarseerRigidbody>> bodies = vehicle->get_bodies()->rigidbodies;
        for (int32_t i = 0; i < bodies->Count(); ++i)
            at.push_back((*bodies)[i]->get_position());
        return at;
    }
    static void ExpectLaunchVelocity(const Ref<Vehicle>& vehicle, Vector2 expected)
    {
        // Each body is compared with the same velocity: a launch that reached the chassis but not
        // the wheels would pass a check of body 0 alone.
        Ref<System::Collections::Generic::List<FarseerRigidbody>> bodies = vehicle->get_bodies()->rigidbodies;
        for (int32_t i = 0; i < bodies->Count(); ++i)
        {
            EXPECT_NEAR((*bodies)[i]->get_velocity().x, expected.x, 1e-3f) << "body " << i;
            EXPECT_NEAR((*bodies)[i]->get_velocity().y, expected.y, 1e-3f) << "body " << i;
        }
    }
};
} // namespace

TEST_F(LaunchPadTest, TwoContactsInOneStepLaunchOnceAtTheNextStep)
{
    BuildSwitchScene();
    Ref<LaunchPad> pad = MakePad(90.0f, 10.0f, false);
    Ref<Vehicle> vehicle = VehicleOnPad();
    bool first = true;
    bool second = true;
    // Both contacts arrive with no step between them. The first only records the vehicle in
    // pendingLaunch and keeps its response; the second finds a launch already taken and has its
    // flag cleared. Each call gets a flag of its own, so one result cannot hide the other.
    pad->OnContactBegin({}, FixtureOf(vehicle, 1), {}, first);
    pad->OnContactBegin({}, FixtureOf(vehicle, 2), {}, second);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "passes through the pad";
    EXPECT_TRUE(pad->pendingLaunch == vehicle) << "not launched inside the contact";
    EXPECT_EQ(Played(LaunchPad::kLaunchSound), 0);
    // The waiting launch is carried out by this step: pendingLaunch is emptied and the sound is
    // played once, although two contacts came in.
    m_Stepper->Step();
    EXPECT_FALSE(pad->pendingLaunch);
    EXPECT_EQ(Played(LaunchPad::kLaunchSound), 1);
    // 90 degrees turns the pad's up axis to its left.
    ExpectLaunchVelocity(vehicle, Vector2{-10.0f, 0.0f});
    // The step empties pendingLaunch but not launched; the end of the contact clears that. The two
    // fields have different lifetimes, and a change to one must not be taken for a change to the
    // other.
    pad->OnContactEnd({}, FixtureOf(vehicle, 1));
    EXPECT_FALSE(pad->launched);
}

TEST_F(LaunchPadTest, EntitiesInStateOneForeignFixturesAndANewRunLaunchNothing)
{
    BuildSwitchScene();
    Ref<LaunchPad> pad = MakePad(0.0f, 10.0f, false);
    Ref<Vehicle> vehicle = VehicleOnPad();
    // The state is set before the contact, because the pad looks at it when the contact begins. It
    // is put back to 0 below, so that the foreign fixture is turned down for its user data and not
    // for the state.
    vehicle->state = LaunchPad::kNoLaunchState;
    bool enabled = true;
    pad->OnContactBegin({}, FixtureOf(vehicle, 1), {}, enabled);
    EXPECT_TRUE(enabled) << "its contact keeps its response";
    EXPECT_FALSE(pad->launched);
    vehicle->state = 0;
    // Fixture 2 is spoiled and fixture 1 left alone, so the same vehicle can still launch through
    // fixture 1 afterwards.
    Ref<GamePhysics::Fixture> foreign = FixtureOf(vehicle, 2);
    foreign->set_UserData(System::String::FromUtf8("not a collider"));
    pad->OnContactBegin({}, foreign, {}, enabled);
    EXPECT_FALSE(pad->launched);
    pad->OnContactBegin({}, FixtureOf(vehicle, 1), {}, enabled);
    // An ASSERT, since the checks after the state change would prove nothing if no launch had been
    // taken. No step runs in between, so pendingLaunch still holds the vehicle when the change to
    // kBuilding has to clear both fields.
    ASSERT_TRUE(pad->launched);
    m_Scene.broadcaster->ChangeState(LevelState::kBuilding, true);
    EXPECT_FALSE(pad->launched);
    EXPECT_FALSE(pad->pendingLaunch);
}

TEST_F(LaunchPadTest, TheFormationLiftIsOptionalAndEveryBodyGetsTheLaunchVelocity)
{
    for (const bool keepFormation : {false, true})
    {
        BuildSwitchScene();
        Ref<LaunchPad> pad = MakePad(-30.0f, 8.0f, keepFormation);
        Ref<Vehicle> vehicle = VehicleOnPad();
        const std::vector<Vector2> before = Positions(vehicle);
        // Launch is called directly and no step follows, so any difference between before and
        // after comes from the lift alone, not from movement or gravity.
        pad->Launch(vehicle);
        const std::vector<Vector2> after = Positions(vehicle);
        const Vector2 padAt = pad->body->get_position();
        // The direction is (-sin a, cos a). For a = -30 degrees that is (0.5, 0.866), and at speed
        // 8 the velocity is (4, 6.93). It is the same with and without the lift.
        ExpectLaunchVelocity(vehicle, Vector2{8.0f * 0.5f, 8.0f * std::sqrt(3.0f) / 2.0f});
        for (size_t i = 0; i < before.size(); ++i)
        {
            // With the lift, body 0 goes to 1.5 above the pad's position and the others keep their
            // offsets from it. For the pad at (-40, 3.9) body 0 lands at (-40, 5.4), and a wheel
            // that was 0.5 to its left is still 0.5 to its left. Without the lift no body moves.
            const Vector2 expected =
                keepFormation ? Vector2{padAt.x + before[i].x - before[0].x, padAt.y + 1.5f + before[i].y - before[0].y}
                              : before[i];
            EXPECT_NEAR(after[i].x, expected.x, 1e-4f) << keepFormation << " body " << i;
            EXPECT_NEAR(after[i].y, expected.y, 1e-4f) << keepFormation << " body " << i;
        }
        // Each pass builds its own scene, so the old one has to be torn down before the loop comes
        // round.
        TearDownScene();
    }
}

TEST_F(LaunchPadTest, AFallingPathEndsAtExactlyItsLength)
{
    BuildSwitchScene();
    Ref<LaunchPad> pad = MakePad(0.0f, 0.0f, false);
    Ref<LaunchTrajectory> trajectory = pad->get_gameObject()->AddComponent<LaunchTrajectory>();
    pad->get_gameObject()->AddComponent<Brenvik::PolylinePath>();
    // Zero switches thinning off, which leaves the point before the last one in the list for the
    // length check below.
    trajectory->keepEvery = 0;
    ASSERT_LT(QuarnEngine::Physics2D::get_gravity().y, 0.0f);
    Ref<System::Collections::Generic::List<TrajectoryPoint>> points = trajectory->GetPoints();
    ASSERT_GT(points->Count(), 2);
    const TrajectoryPoint last = (*points)[points->Count() - 1];
    // Compared exactly: the final segment is cut so that the path stops at 75 and not at the first
    // point beyond it. The pad stands at x = -40, yet the last point has x = 0 and y = -75, so
    // points are measured from the path's start and not in world coordinates.
    EXPECT_EQ(last.length, 75.0f);
    EXPECT_NEAR(last.position.y, -75.0f, 1e-3f);
    EXPECT_EQ(last.position.x, 0.0f);
    EXPECT_LT((*points)[points->Count() - 2].length, 75.0f);
    trajectory->Refresh();
    Ref<Brenvik::PolylinePath> shape = pad->GetComponent<Brenvik::PolylinePath>();
    EXPECT_EQ(shape->get_Count(), points->Count());

    // Neither speed nor gravity: a path that never moves is its start alone, not an endless walk.
    const Vector2 gravity = QuarnEngine::Physics2D::get_gravity();
    // Gravity is shared by everything that runs in this process, so it is put back below. The
    // check in between is an EXPECT, which carries on after a failure and so cannot skip the
    // restoring line.
    QuarnEngine::Physics2D::set_gravity(Vector2{});
    EXPECT_EQ(trajectory->GetPoints()->Count(), 1);
    QuarnEngine::Physics2D::set_gravity(gravity);
}

TEST_F(LaunchPadTest, ThinningKeepsBothEndsAndEveryFifthAfterFiveDropped)
{
    struct Case
    {
        int32_t count;
        int32_t keepEvery;
        std::vector<float> kept; // by their lengths, the point numbers
    };
    // keepEvery is the number of points dropped between two kept ones, so the kept ones lie
    // keepEvery + 1 apart. For 14 points and 5: keep 0, drop 1 to 5, keep 6, drop 7 to 11, keep
    // 12, and 13 stays as the end even though it follows directly. Two points are both ends, so
    // nothing is dropped.
    const Case cases[] = {{14, 5, {0, 6, 12, 13}}, {14, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                          {2, 5, {0, 1}}, {4, 1, {0, 2, 3}}};
    for (const Case& c : cases)
    {
        Ref<System::Collections::Generic::List<TrajectoryPoint>> points =
            ScriptRuntime::New<System::Collections::Generic::List<TrajectoryPoint>>();
        // The length serves as a label holding the point's original index, so the survivors can be
        // read back by number.
        for (int32_t i = 0; i < c.count; ++i)
            points->Add(TrajectoryPoint{Vector2{}, static_cast<float>(i)});
        LaunchTrajectory::ThinOut(points, c.keepEvery);
        std::vector<float> kept;
        for (int32_t i = 0; i < points->Count(); ++i)
            kept.push_back((*points)[i].length);
        EXPECT_EQ(kept, c.kept) << c.count << " points, keepEvery " << c.keepEvery;
    }
}

TEST_F(LaunchPadTest, ThePathFollowsAnEditableObjectWithoutTheEditorAndLeavesTheOneItSubscribedTo)
{
    BuildSwitchScene();
    Ref<LaunchPad> pad = MakePad(0.0f, 10.0f, false);
    Ref<GameObject> made = pad->get_gameObject();
    Ref<ManualEditableObject> editable = made->AddComponent<ManualEditableObject>();
    Ref<Brenvik::PolylinePath> shape = made->AddComponent<Brenvik::PolylinePath>();
    Ref<LaunchTrajectory> trajectory = made->AddComponent<LaunchTrajectory>();
    Steps(3);
    ASSERT_TRUE(trajectory->padObject == editable) << "found on the pad's own object";
    m_Scene.broadcaster->ChangeState(LevelState::kStopped, true);
    Steps(1);
    // The path must be empty here; otherwise the points counted after RaiseMoved could have been
    // drawn earlier.
    ASSERT_EQ(shape->get_Count(), 0);
    editable->RaiseMoved();
    EXPECT_GT(shape->get_Count(), 0) << "redrawn at the move";
    EXPECT_EQ(shape->get_Count(), trajectory->GetPoints()->Count());
    // The field replaced while subscribed: disabling still leaves the object it subscribed to.
    trajectory->padObject = nullptr;
    // Unsubscribing has to use the object remembered at subscription, because padObject is already
    // null at this point. Going through the field would leave the handler on editable.
    trajectory->set_enabled(false);
    EXPECT_FALSE(editable->moved) << "no handler left behind";
    TearDownScene();
}

TEST_F(LaunchPadTest, MovingThePadInTheEditingStateRedrawsItsPath)
{
    struct Case
    {
        Brenvik::LevelState state;
        bool enabled;
        bool redrawn;
    };
    // One row redraws; the other two each change a single condition, the state or the enabled
    // flag, so a failure points at the condition that was missed.
    const Case cases[] = {
        {LevelState::kStopped, true, true}, {LevelState::kBuilding, true, false}, {LevelState::kStopped, false, false}};
    for (const Case& c : cases)
    {
        BuildSwitchScene();
        Ref<LaunchPad> pad = MakePad(0.0f, 10.0f, false);
        Ref<GameObject> made = pad->get_gameObject();
        Ref<Brenvik::LevelEditorObject> object = made->AddComponent<Brenvik::LevelEditorObject>();
        Ref<Brenvik::PolylinePath> shape = made->AddComponent<Brenvik::PolylinePath>();
        Ref<LaunchTrajectory> trajectory = made->AddComponent<LaunchTrajectory>();
        Ref<GameObject> tools = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Tools"));
        m_Scene.roots.push_back(tools);
        Ref<Brenvik::ObjectMoveTool> mover = tools->AddComponent<Brenvik::ObjectMoveTool>();
        Steps(3);
        ASSERT_TRUE(trajectory->padObject == object) << "found on the pad's own object";
        m_Scene.broadcaster->ChangeState(c.state, true);
        Steps(1);
        trajectory->set_enabled(c.enabled);
        // Turned a quarter, the pad throws to the left: only a redrawn path shows it.
        made->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
        // The quarter turn alone draws nothing, so points found later come from the move.
        ASSERT_EQ(shape->get_Count(), 0);
        const Vector3 before = made->get_transform()->get_position();
        mover->BeginMove(object, object->snapAnchor, Vector2{before.x, before.y});
        mover->Move(Vector2{before.x + 12.0f, before.y + 6.0f}, object->snapAnchor);
        ASSERT_FALSE(made->get_transform()->get_position() == before) << "the pad moved";
        mover->EndMove();
        if (!c.redrawn)
        {
            EXPECT_EQ(shape->get_Count(), 0) << c.state << " " << c.enabled;
            TearDownScene();
            continue;
        }
        ASSERT_EQ(shape->get_Count(), trajectory->GetPoints()->Count());
        const Vector2 last = shape->GetPoint(shape->get_Count() - 1);
        const Vector2 first = shape->GetPoint(0);
        // The difference between the ends is used, so the result does not depend on where the path
        // starts. Unturned, a pad at angle 0 throws straight up and this difference would be 0.
        EXPECT_LT(last.x - first.x, -1.0f) << "thrown along the turned pad's up axis";
        EXPECT_LT(last.y - first.y, 0.0f) << "falling";
        TearDownScene();
    }
}
} // namespace GameTests
