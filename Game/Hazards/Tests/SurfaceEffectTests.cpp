// Bounce surfaces and speed zones in the switch scene: the speed out for the speed in (through a real
// contact and directly), the cool-down, a body moving away, foreign fixtures and kinds not allowed; a
// vehicle's driving parameters multiplied once for two touching wheels and overlapping zones.
#include "Game/Hazards/BounceSurface.h"
#include "Game/Hazards/SpeedZone.h"
#include "Game/Hazards/ZoneMarker.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Vehicles/Statistics/KeyCountStatistic.h"
#include "Libraries/AudioToolkit/AudioController.h"

namespace GameTests
{
using Brenvik::BounceSurface;
using Brenvik::FarseerRigidbody;
using Brenvik::SpeedZone;
using Brenvik::Vehicle;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;

namespace
{
// Height of the bounce surface's top face: the slab is 0.2 high and centred at kSurfaceTop - 0.1 =
// 5.9. ContactPoint uses the same height, so the points handed to TryBounce lie on the face.
constexpr float kSurfaceTop = 6.0f;

// Supplies surfaces, zones and a vehicle whose bodies share one velocity. The bounce tests call
// TryBounce directly where exact speeds matter, since no step then runs and gravity cannot change
// the result; one test goes through a real contact instead.
class SurfaceEffectTest : public SwitchSceneFixture
{
public:
    // Kind 0, the kind of the vehicles dropped here, has to be listed, because a surface with an
    // empty list bounces nothing.
    Ref<BounceSurface> MakeBounce()
    {
        Ref<GameObject> slab = Slab("Bounce", -40.0f, kSurfaceTop - 0.1f, Vector2{8.0f, 0.2f}, false);
        Ref<BounceSurface> bounce = slab->AddComponent<BounceSurface>();
        bounce->allowedKinds->Add(0);
        slab->SetActive(true);
        return bounce;
    }
    // The zone is 2 high and centred at y = 1, so it reaches from 0 to 2, and it extends 3 to each
    // side of x. A vehicle on the ground at the same x stands inside it, while one 20 away is
    // touched only by contacts a test makes by hand.
    Ref<SpeedZone> MakeZone(float x, float speedFactor, Vector2 forceFactor)
    {
        Ref<GameObject> slab = Slab("Zone", x, 1.0f, Vector2{6.0f, 2.0f}, true);
        Ref<SpeedZone> zone = slab->AddComponent<SpeedZone>();
        zone->speedFactor = speedFactor;
        zone->forceFactor = forceFactor;
        slab->SetActive(true);
        return zone;
    }
    // A vehicle of kind 0 resting just above the bounce surface, the run started, every body at velocity.
    Ref<Vehicle> VehicleAbove(Vector2 velocity, float lift = 0.05f)
    {
        Ref<Vehicle> vehicle = DropVehicle(-40.0f, kSurfaceTop, 0, lift);
        Steps(3);
        Simulate(0);
        SetVelocity(vehicle, velocity);
        return vehicle;
    }
    // All bodies get the same velocity, so the vehicle moves as one piece and no body pulls on
    // another.
    static void SetVelocity(const Ref<Vehicle>& vehicle, Vector2 velocity)
    {
        Ref<System::Collections::Generic::List<FarseerRigidbody>> bodies = vehicle->get_bodies()->rigidbodies;
        for (int32_t i = 0; i < bodies->Count(); ++i)
            (*bodies)[i]->set_velocity(velocity);
    }
    // Body 0 is the chassis, 1 and 2 are the wheels.
    static Vector2 VelocityOf(const Ref<Vehicle>& vehicle, int32_t body)
    {
        return (*vehicle->get_bodies()->rigidbodies)[body]->get_velocity();
    }
    static Ref<GamePhysics::Fixture> OwnFixture(const Ref<BounceSurface>& bounce)
    {
        return bounce->GetComponent<Brenvik::FarseerCollider>()->get_fixture();
    }
    // Below the vehicle's first wheel, on the surface.
    static Vector2 ContactPoint(const Ref<Vehicle>& vehicle)
    {
        const Vector2 wheel = (*vehicle->get_bodies()->rigidbodies)[1]->get_position();
        return Vector2{wheel.x, kSurfaceTop};
    }
};
} // namespace

TEST_F(SurfaceEffectTest, TheSpeedOutFollowsTheImpactSpeedUpToItsLimit)
{
    struct Case
    {
        float speedIn;
        float speedOut;
    };
    // The speed out equals the speed in up to 50: 80 comes back as 50, and 50 itself is not
    // reduced. 0.1 is the small end, which still bounces, while the 0.05 used in a later test does
    // not.
    const Case cases[] = {{3.0f, 3.0f}, {80.0f, 50.0f}, {50.0f, 50.0f}, {0.1f, 0.1f}};
    for (const Case& c : cases)
    {
        BuildSwitchScene();
        Ref<BounceSurface> bounce = MakeBounce();
        Ref<Vehicle> vehicle = VehicleAbove(Vector2{0.0f, -c.speedIn});
        ASSERT_TRUE(bounce->TryBounce(vehicle, OwnFixture(bounce), ContactPoint(vehicle))) << c.speedIn;
        // The contact point lies below the first wheel, yet all three bodies must get the same
        // speed.
        for (int32_t body = 0; body < 3; ++body)
        {
            EXPECT_NEAR(VelocityOf(vehicle, body).y, c.speedOut, 1e-3f) << c.speedIn << " body " << body;
            EXPECT_NEAR(VelocityOf(vehicle, body).x, 0.0f, 1e-4f);
        }
        TearDownScene();
    }
}

TEST_F(SurfaceEffectTest, AVehicleFallingOntoTheSurfaceIsThrownBackAndCounted)
{
    BuildSwitchScene();
    // The statistic sits on an object of its own and is not handed to the surface, so a count of 1
    // also shows that the bounce was reported to it.
    Ref<GameObject> statistics = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Statistics"));
    m_Scene.roots.push_back(statistics);
    Ref<Brenvik::KeyCountStatistic> counted = statistics->AddComponent<Brenvik::KeyCountStatistic>();
    Ref<BounceSurface> bounce = MakeBounce();
    Ref<Vehicle> vehicle = VehicleAbove(Vector2{0.0f, -3.0f}, 0.3f);
    float speedIn = 0.0f;
    for (int32_t step = 0; step < 20 && bounce->lastBounce->Count() == 0; ++step)
    {
        // Read before the step, because the step that bounces also overwrites the velocity. After
        // the loop it holds the last speed before the bounce, which is above 3 because the vehicle
        // gained speed while falling.
        speedIn = -VelocityOf(vehicle, 0).y;
        m_Stepper->Step();
    }
    ASSERT_EQ(bounce->lastBounce->Count(), 1) << "bounced within 20 steps";
    EXPECT_GT(speedIn, 3.0f);
    // Thrown back at the speed it fell with, give or take one step of gravity.
    EXPECT_NEAR(VelocityOf(vehicle, 0).y, speedIn, 9.81f * m_Stepper->get_StepLength() + 0.05f);
    EXPECT_EQ(counted->CountOf(vehicle->get_gameObject()), 1) << "both wheels touch; one bounce";
    EXPECT_EQ(counted->maxCount, 1);
    EXPECT_EQ(Played(BounceSurface::kBounceSound), 1);
}

TEST_F(SurfaceEffectTest, AnEntityBouncesAgainOnlyAfterTheCooldown)
{
    struct Case
    {
        int32_t stepsLater;
        bool bounces;
    };
    // The two rows lie on either side of the cool-down, so it must be longer than 0.14 s and no
    // longer than 0.26 s.
    const Case cases[] = {{7, false}, {13, true}}; // 0.14 s and 0.26 s at 0.02 s a step
    for (const Case& c : cases)
    {
        BuildSwitchScene();
        Ref<BounceSurface> bounce = MakeBounce();
        Ref<Vehicle> vehicle = VehicleAbove(Vector2{0.0f, -3.0f});
        ASSERT_TRUE(bounce->TryBounce(vehicle, OwnFixture(bounce), ContactPoint(vehicle)));
        // Time is moved on by raising the step count without running any step. The vehicle stays
        // where it is, and the cool-down is the only thing that changes.
        m_Stepper->set_stepCount(m_Stepper->get_stepCount() + c.stepsLater);
        // The first bounce left the vehicle moving up, so the same impact is set up again. Both
        // attempts then differ only in their time.
        SetVelocity(vehicle, Vector2{0.0f, -3.0f});
        EXPECT_EQ(bounce->TryBounce(vehicle, OwnFixture(bounce), ContactPoint(vehicle)), c.bounces) << c.stepsLater;
        // A new run forgets the cool-down.
        m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
        EXPECT_EQ(bounce->lastBounce->Count(), 0);
        TearDownScene();
    }
}

TEST_F(SurfaceEffectTest, ABodyMovingAwayKeepsItsVelocityPlusTheBounce)
{
    BuildSwitchScene();
    Ref<BounceSurface> bounce = MakeBounce();
    // The vehicle already moves up at 1 and sideways at 2. Only the part along the surface's
    // normal counts, so the speed out is 1 and not the 2.24 of the whole velocity; it is added to
    // the 1 already there, giving 2. The sideways part is left alone.
    Ref<Vehicle> vehicle = VehicleAbove(Vector2{2.0f, 1.0f});
    ASSERT_TRUE(bounce->TryBounce(vehicle, OwnFixture(bounce), ContactPoint(vehicle)));
    EXPECT_NEAR(VelocityOf(vehicle, 0).x, 2.0f, 1e-4f);
    EXPECT_NEAR(VelocityOf(vehicle, 0).y, 2.0f, 1e-3f) << "1 away, plus the speed out of 1";
}

TEST_F(SurfaceEffectTest, ForeignFixturesKindsNotAllowedAndSlowImpactsChangeNothing)
{
    BuildSwitchScene();
    Ref<BounceSurface> bounce = MakeBounce();
    Ref<Vehicle> vehicle = VehicleAbove(Vector2{0.0f, -3.0f});
    Ref<GamePhysics::Fixture> foreign = FixtureOf(vehicle, 1);
    foreign->set_UserData(System::String::FromUtf8("not a collider"));
    bool enabled = true;
    // The fixture is turned down before anything is recorded: the contact keeps its response and
    // lastBounce stays empty, so no cool-down starts.
    bounce->OnContactBegin(OwnFixture(bounce), foreign, {}, enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(bounce->lastBounce->Count(), 0);

    // An empty list means no kind may bounce, not that all may. The kind is added again below, so
    // the next refusal can only be due to the speed.
    bounce->allowedKinds->Clear();
    EXPECT_FALSE(bounce->TryBounce(vehicle, OwnFixture(bounce), ContactPoint(vehicle))) << "no kind allowed";
    bounce->allowedKinds->Add(0);
    SetVelocity(vehicle, Vector2{0.0f, -0.05f});
    EXPECT_FALSE(bounce->TryBounce(vehicle, OwnFixture(bounce), ContactPoint(vehicle))) << "below minSpeed";
    EXPECT_NEAR(VelocityOf(vehicle, 0).y, -0.05f, 1e-5f);
    // Refused attempts must not be recorded, or a slow touch would start the cool-down and block a
    // real impact just after it.
    EXPECT_EQ(bounce->lastBounce->Count(), 0);
}

namespace
{
// Adds a vehicle that zones can act on. A zone recognises it by the markers on its wheels and
// changes the parameters of its DrivingVehicle.
class ZoneTest : public SurfaceEffectTest
{
public:
    // A vehicle on the ground with a zone marker on each wheel and its driving parameters (1, (1, 1)).
    Ref<Brenvik::Driving::DrivingVehicle> MarkedVehicle(float x)
    {
        m_Vehicle = DropVehicle(x, 0.0f, 0);
        // Starts at 1 because body 0, the chassis, is left without a marker; the last test relies
        // on that.
        for (int32_t wheel = 1; wheel <= 2; ++wheel)
            (*m_Vehicle->get_bodies()->rigidbodies)[wheel]->get_gameObject()->AddComponent<Brenvik::ZoneMarker>();
        Ref<Brenvik::Driving::DrivingVehicle> driving = m_Vehicle->get_gameObject()->AddComponent<Brenvik::Driving::DrivingVehicle>();
        Steps(3);
        return driving;
    }
    Ref<GamePhysics::Fixture> Wheel(int32_t wheel) { return FixtureOf(m_Vehicle, wheel); }

    Ref<Vehicle> m_Vehicle;
};
} // namespace

TEST_F(ZoneTest, TwoWheelsInOneZoneMultiplyOnceAndRestoreOnTheLast)
{
    BuildSwitchScene();
    // The zone covers x from -63 to -57 and the vehicle stands at -40, so the contacts below are
    // the only ones.
    Ref<SpeedZone> zone = MakeZone(-60.0f, 2.0f, Vector2{3.0f, 4.0f});
    Ref<Brenvik::Driving::DrivingVehicle> driving = MarkedVehicle(-40.0f);
    zone->OnContactBegin({}, Wheel(1));
    zone->OnContactBegin({}, Wheel(2));
    // zoneCount counts zones, not wheels: the second wheel in the same zone leaves it at 1 and
    // does not multiply again, which would have made the speed 4.
    EXPECT_EQ(driving->zoneCount, 1);
    EXPECT_FLOAT_EQ(driving->speedParameter, 2.0f);
    EXPECT_FLOAT_EQ(driving->forceParameter.x, 3.0f);
    EXPECT_FLOAT_EQ(driving->forceParameter.y, 4.0f);
    EXPECT_EQ(Played(SpeedZone::kLoopSound), 1);
    EXPECT_TRUE((*m_Vehicle->get_bodies()->rigidbodies)[1]->GetComponent<Brenvik::ZoneMarker>()->touchedZone);
    zone->OnContactEnd({}, Wheel(1));
    EXPECT_FLOAT_EQ(driving->speedParameter, 2.0f) << "one wheel still inside";
    // The last wheel to leave takes the factors out again: 2 / 2 for the speed, 3 / 3 and 4 / 4
    // for the force.
    zone->OnContactEnd({}, Wheel(2));
    EXPECT_EQ(driving->zoneCount, 0);
    EXPECT_FLOAT_EQ(driving->speedParameter, 1.0f);
    EXPECT_FLOAT_EQ(driving->forceParameter.x, 1.0f);
    EXPECT_FLOAT_EQ(driving->forceParameter.y, 1.0f);
    EXPECT_TRUE(OstrevanAudio::AudioController::get_StoppedItems()->Contains(System::String::FromUtf8(SpeedZone::kLoopSound)))
        << "the loop stopped";
}

TEST_F(ZoneTest, OverlappingZonesMultiplyByTheFirstAndDivideByTheLast)
{
    BuildSwitchScene();
    Ref<SpeedZone> first = MakeZone(-60.0f, 2.0f, Vector2{2.0f, 2.0f});
    Ref<SpeedZone> second = MakeZone(-70.0f, 4.0f, Vector2{4.0f, 8.0f});
    Ref<Brenvik::Driving::DrivingVehicle> driving = MarkedVehicle(-40.0f);
    first->OnContactBegin({}, Wheel(1));
    // A vehicle already in a zone is counted but not multiplied again, so the speed stays at the
    // first zone's 2 and does not become 8.
    second->OnContactBegin({}, Wheel(2));
    EXPECT_EQ(driving->zoneCount, 2);
    EXPECT_FLOAT_EQ(driving->speedParameter, 2.0f);
    first->OnContactEnd({}, Wheel(1));
    EXPECT_FLOAT_EQ(driving->speedParameter, 2.0f) << "still in the second";
    // Leaving the last zone divides by that zone's own factors. The speed goes from 2 to 2 / 4 =
    // 0.5, and the force from (2, 2) to (2 / 4, 2 / 8) = (0.5, 0.25).
    second->OnContactEnd({}, Wheel(2));
    EXPECT_EQ(driving->zoneCount, 0);
    EXPECT_FLOAT_EQ(driving->speedParameter, 0.5f);
    EXPECT_FLOAT_EQ(driving->forceParameter.x, 0.5f);
    EXPECT_FLOAT_EQ(driving->forceParameter.y, 0.25f);
}

TEST_F(ZoneTest, AVehicleDrivingIntoATriggerZoneIsSpedUpAndUnmarkedFixturesAreIgnored)
{
    BuildSwitchScene();
    Ref<SpeedZone> zone = MakeZone(-40.0f, 2.0f, Vector2{2.0f, 2.0f});
    Ref<Brenvik::Driving::DrivingVehicle> driving = MarkedVehicle(-40.0f);
    zone->OnContactBegin({}, FixtureOf(m_Vehicle, 0));
    EXPECT_EQ(driving->zoneCount, 0) << "the chassis carries no marker";
    // Wheel 2 keeps this user data for the rest of the test, so the zone entered during the
    // simulated steps is entered through wheel 1 alone.
    Ref<GamePhysics::Fixture> foreign = Wheel(2);
    foreign->set_UserData(System::String::FromUtf8("not a collider"));
    zone->OnContactBegin({}, foreign);
    EXPECT_EQ(driving->zoneCount, 0);
    Simulate(5);
    EXPECT_EQ(driving->zoneCount, 1) << "the first wheel overlaps the zone";
    EXPECT_FLOAT_EQ(driving->speedParameter, 2.0f);
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    // A change of state empties the zone's own list without waiting for contacts to end, so no
    // vehicle of the old run is still held in the next one.
    EXPECT_EQ(zone->inside->Count(), 0);
}
} // namespace GameTests
