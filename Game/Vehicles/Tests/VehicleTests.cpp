// Vehicles and their body sets in the level scene: destruction once (statistics, event, impulse), the
// arrival reason left out of the losses, the impulse as a velocity change of the whole set, the portal
// handlers subscribed once across disable and enable, disabling apart from the vehicle's own
// deactivation, and the set's centre of mass (massless sets too).
#include "Game/Bridge/Tests/BridgeRunFixture.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/Portals/Portal.h"
#include "Game/Saves/LossStatistics.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"

#include <cmath>

namespace GameTests
{
using Brenvik::DestroyInfo;
using Brenvik::Vehicle;
using QuarnEngine::Vector2;

namespace
{
// Builds on the bridge run fixture, so the vehicles here have real bodies in a physics world and
// the impulses can be read back as velocities.
class VehicleTest : public BridgeRunFixture
{
public:
    // The level scene with one vehicle of chassis 2 and wheels 0.5 each (mass 3), its world running.
    Ref<Vehicle> StartVehicle()
    {
        // The masses are set in the layout before the scene is built from it, so that the bodies
        // are created with them.
        Brenvik::LevelSceneLayout layout = Layout();
        layout.chassisMass = 2.0f;
        layout.wheelMass = 0.5f;
        BuildScene(layout);
        Simulate(1);
        return m_Scene.vehicles[0];
    }

    // Reads the running total of the statistics instance. The tests compare it with absolute
    // numbers, so they rely on it being 0 when a scene starts.
    static int32_t Losses() { return Brenvik::LossStatistics::get_Instance()->vehiclesLost; }
};
} // namespace

TEST_F(VehicleTest, DestroyingTwiceCountsOnceAndTheArrivalReasonIsNoLoss)
{
    Ref<Vehicle> vehicle = StartVehicle();
    // Keeps the reasons in the order they were raised, so one comparison shows both how often the
    // event came and with what.
    std::vector<int32_t> raised;
    vehicle->add_Destroyed(
        System::Action<DestroyInfo>::FromLambda([&raised](DestroyInfo info) { raised.push_back(info.kind); }));
    Ref<Brenvik::FarseerRigidbody> main = vehicle->GetMainBody();
    DestroyInfo info = DestroyInfo::Of(5);
    info.impulse = Vector2{0.0f, 2.0f};
    // An impulse through the centre of mass changes the speed without adding spin.
    info.point = main->get_worldCenterOfMass();

    vehicle->Destroy(info);
    // No simulation step runs between the two calls, so gravity cannot alter the velocity and the
    // later comparison can be exact.
    const Vector2 afterFirst = main->get_velocity();
    vehicle->Destroy(info);
    EXPECT_EQ(raised, (std::vector<int32_t>{5}));
    EXPECT_EQ(Losses(), 1);
    EXPECT_TRUE(vehicle->get_isDestroyed());
    EXPECT_EQ(main->get_velocity(), afterFirst) << "no second impulse";

    // The state change reaches Vehicle::OnStateEvent1, whose reset clears the destroyed flag.
    // Without it the next Destroy would return at its first check.
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true); // a new level state brings it back
    EXPECT_FALSE(vehicle->get_isDestroyed());
    vehicle->Destroy(DestroyInfo::Of(DestroyInfo::kArrived));
    // The arrival reason, 8, still raises the event and marks the vehicle destroyed; it is just
    // the loss report that is skipped.
    EXPECT_EQ(raised, (std::vector<int32_t>{5, 8}));
    EXPECT_EQ(Losses(), 1) << "an arrival is not a loss";
    EXPECT_TRUE(vehicle->get_isDestroyed());
}

TEST_F(VehicleTest, AnImpulseIsAVelocityChangeOfTheWholeSet)
{
    Ref<Vehicle> vehicle = StartVehicle();
    // The expected momentum of 6 in the table is the impulse 2 times this mass of 3, so a wrong
    // mass has to stop the test before the cases run.
    ASSERT_NEAR(vehicle->GetMass(), 3.0f, 1e-4f);
    Ref<Brenvik::FarseerRigidbody> main = vehicle->GetMainBody();
    const float mainMass = main->get_mass();
    struct Case
    {
        Vector2 impulse;
        Vector2 applied;
    };
    // The impulse is given per unit of mass: (0, 2) times the total mass 3 is applied to the main
    // body as (0, 6). The zero row covers the branch in which Destroy applies nothing.
    const Case cases[] = {{{0.0f, 0.0f}, {0.0f, 0.0f}}, {{0.0f, 2.0f}, {0.0f, 6.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.impulse.y);
        // The previous case left the vehicle destroyed, and a destroyed vehicle ignores Destroy,
        // so each case first brings it back.
        m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
        Simulate(1);
        // Read right before the destruction with no step in between, so the difference holds the
        // impulse alone and no gravity.
        const Vector2 before = main->get_velocity();
        const float spinBefore = main->get_angularVelocity();
        DestroyInfo info = DestroyInfo::Of(0);
        info.impulse = c.impulse;
        info.point = main->get_worldCenterOfMass();
        vehicle->Destroy(info);
        // Velocity change times the main body's own mass gives back the impulse it received, which
        // is why the table can hold 6 without knowing how the mass is split.
        const Vector2 change = (main->get_velocity() - before) * mainMass;
        EXPECT_NEAR(change.x, c.applied.x, 1e-4f);
        EXPECT_NEAR(change.y, c.applied.y, 1e-4f);
        EXPECT_NEAR(main->get_angularVelocity(), spinBefore, 1e-3f) << "applied at the centre of mass";
    }
}

TEST_F(VehicleTest, PortalTouchesAreHandledOnceAfterDisableAndEnable)
{
    Ref<Vehicle> vehicle = StartVehicle();
    Ref<Brenvik::Portal> portal = Make("portal")->AddComponent<Brenvik::Portal>();
    Ref<Brenvik::Portal> partner = Make("partner")->AddComponent<Brenvik::Portal>();
    RunFrame();
    Ref<Brenvik::VehicleBodySet> set = vehicle->get_bodies();
    // The touching fixture belongs to the second body of the set, not the main one, so a touch by
    // another part of the vehicle must start a passage too.
    Ref<GamePhysics::Fixture> tyre = (*set->rigidbodies)[1]->GetComponent<Brenvik::FarseerCollider>()->get_fixture();
    ASSERT_TRUE(tyre);

    // Disabling takes the handlers off the active set and enabling puts them on again. If the two
    // did not balance, the count below would not be one.
    vehicle->set_enabled(false);
    vehicle->set_enabled(true);
    EXPECT_TRUE(vehicle->IsActiveBodies(set)) << "back on its home set";
    set->TouchPortal(tyre, portal);
    set->TouchPortal(tyre, portal);
    // This counts the subscribed handlers, not the two touches.
    EXPECT_EQ(set->PortalTouched->GetInvocationCount(), 1) << "one handler";
    EXPECT_TRUE(vehicle->entering) << "the touch requests a passage";
    EXPECT_EQ(vehicle->portal.Get(), portal.Get());
    // Two touches still enter the vehicle once, and the partner portal learns of it together with
    // the touched one.
    EXPECT_EQ(portal->vehicles->Count(), 1);
    EXPECT_EQ(partner->vehicles->Count(), 1);
    EXPECT_TRUE(set->IsTouchingPortal());
}

// The vehicle's own deactivation (its sets off, destruction when asked) shares its name with the
// behaviour library's deactivation step; disabling the vehicle must take the library's step only.
TEST_F(VehicleTest, DisablingAVehicleRunsTheBehavioursDeactivationAndNotTheVehiclesOwn)
{
    Ref<Vehicle> vehicle = StartVehicle();
    // The flag makes a mix-up visible: if disabling ran DeactivateVehicle, the vehicle would be
    // scheduled for destruction and gone after the steps below.
    vehicle->scheduleDestroyOnDeactivate = true;
    ASSERT_TRUE(vehicle->IsActivated());

    vehicle->set_enabled(false);
    EXPECT_FALSE(vehicle->IsActivated());
    Simulate(2);
    // The reference held here stays set even after the engine object is destroyed, so the engine's
    // own conversion has to be asked whether the object still exists.
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(vehicle)) << "not scheduled for destruction";
    vehicle->set_enabled(true);
    EXPECT_TRUE(vehicle->IsActivated()) << "activated again";
    EXPECT_TRUE(vehicle->get_bodies()->get_gameObject()->get_activeSelf());

    // Called by name this time: it switches the active set's object off and, with the flag still
    // set, schedules the vehicle's destruction, which the following steps carry out.
    vehicle->DeactivateVehicle();
    EXPECT_FALSE(vehicle->get_bodies()->get_gameObject()->get_activeSelf());
    Simulate(2);
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(vehicle)) << "destroyed as asked";
}

TEST_F(VehicleTest, CentreOfMassWeighsTheBodiesAndFallsBackToTheMainBodyWithoutMass)
{
    MakeSimulation();
    struct Case
    {
        // The body type decides which rule applies: the bodies of the first case can carry mass,
        // those of the second cannot.
        int32_t bodyType;
        float masses[2];
        Vector2 centre;
        float total;
    };
    // Kinematic bodies have no mass: the weighted mean would divide by zero.
    const Case cases[] = {{2, {1.0f, 3.0f}, {3.0f, 0.0f}, 4.0f}, {1, {0.0f, 0.0f}, {1.0f, 2.0f}, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bodyType);
        Ref<QuarnEngine::GameObject> holder = Make("set");
        Ref<Brenvik::VehicleBodySet> set = holder->AddComponent<Brenvik::VehicleBodySet>();
        // With masses 1 and 3 at x = 0 and x = 4 the mean is (0 * 1 + 4 * 3) / 4 = 3. In the
        // massless case the main body stands at (1, 2), away from the origin, so a fallback that
        // returned a zero vector would be noticed.
        const Vector2 places[2] = {c.bodyType == 2 ? Vector2{0.0f, 0.0f} : Vector2{1.0f, 2.0f}, {4.0f, 0.0f}};
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<Brenvik::FarseerRigidbody> body = MakeBody("body", places[i].x, places[i].y, c.bodyType);
            // The order of adding matters: the first body in the list is the main one, whose place
            // the massless case expects.
            set->rigidbodies->Add(body);
        }
        m_World->CreateWorld(false);
        // Masses are set once the world exists, and bodies of the massless case are left alone.
        for (int32_t i = 0; i < 2; ++i)
            if (c.masses[i] > 0.0f)
                (*set->rigidbodies)[i]->set_mass(c.masses[i]);
        // Starts at a value no sum of masses can have, so the expected 0 must have been written by
        // the call.
        float total = -1.0f;
        const Vector2 centre = set->GetCenterOfMass(ScriptRuntime::Out<float>(total));
        EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y));
        EXPECT_NEAR(centre.x, c.centre.x, 1e-5f);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-5f);
        EXPECT_EQ(total, c.total);
        // Each case builds its own world with its own bodies, so this one is taken down before the
        // next.
        m_World->DestroyWorld();
    }
}
} // namespace GameTests
