// The braking arrival zone (Brenvik.Simulation.BrakingArrivalZone): a vehicle touching with two fixtures tracked
// once; braking down and sideways; a slow vehicle reported after every step; the event kind per vehicle
// state; a main state forgets everything; once disabled, neither contacts nor steps reach it again; the
// vehicles' arrival zone beside it keeps its own name and state.
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/BrakingArrivalZone.h"
#include "Game/Simulation/NonVehicleTarget.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Vehicles/ArrivalCandidate.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Vehicles/DrivingVehicle.h"
#include "Libraries/StandardScripts/Routines/IAwaitable.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Brenvik::LevelState;

namespace GameTests
{
namespace BrakingArrivalZoneTests
{
using Brenvik::FarseerRigidbody;
using Brenvik::Simulation::BrakingArrivalZone;
using QuarnEngine::Vector2;

// Sets up a stepper, a physics world and one zone of radius 2 at (0, -20). Contacts are raised by
// hand on the zone's body, and steps come from a direct OnAfterStep or from the stepper, so each
// test decides exactly what reaches the zone and when.
class BrakingArrivalZoneTest : public SimulationSceneFixture
{
protected:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The broadcaster and the stepper exist before the zone wakes, because the zone listens to
        // both.
        m_Broadcaster = MakeLevelState(0);
        MakeSimulation();
        m_World->CreateWorld(false); // so that every collider enabled from here on makes its fixture at once
        Ref<QuarnEngine::GameObject> zone = Make("zone");
        // Held inactive while it is put together, so the components wake only after the position,
        // body type and radius are set.
        zone->SetActive(false);
        zone->get_transform()->set_position(QuarnEngine::Vector3{0.0f, -20.0f, 0.0f});
        zone->AddComponent<FarseerRigidbody>()->bodyType = 0;
        zone->AddComponent<Brenvik::FarseerCircleCollider>()->radius = 2.0f;
        m_Zone = zone->AddComponent<BrakingArrivalZone>();
        zone->SetActive(true);
        RunFrame(); // the initialisations
        // A fatal failure here keeps the test body from running on a zone that never finished its
        // initialisation.
        ASSERT_TRUE(m_Zone->get_enabled());
    }

    // A driving vehicle of one disc (two with two), far from the zone so the world makes no contacts.
    Ref<Brenvik::Driving::DrivingVehicle> MakeVehicle(int fixtures = 1)
    {
        Ref<QuarnEngine::GameObject> go = Make("vehicle");
        go->SetActive(false);
        // From (50, 50) to the zone at (0, -20) is about 86 units, while the two radii add up to
        // only 2.5.
        go->get_transform()->set_position(QuarnEngine::Vector3{50.0f, 50.0f, 0.0f});
        go->AddComponent<FarseerRigidbody>()->bodyType = 2;
        for (int i = 0; i < fixtures; ++i)
            go->AddComponent<Brenvik::FarseerCircleCollider>()->radius = 0.5f;
        Ref<Brenvik::Driving::DrivingVehicle> vehicle = go->AddComponent<Brenvik::Driving::DrivingVehicle>();
        go->SetActive(true);
        return vehicle;
    }

    Ref<GamePhysics::Fixture> ZoneFixture() { return m_Zone->GetComponent<Brenvik::FarseerCollider>()->get_fixture(); }

    // The index follows the order in which GetComponents lists the colliders and must stay below
    // the number of fixtures given to MakeVehicle.
    static Ref<GamePhysics::Fixture> FixtureOf(const Ref<Brenvik::Driving::DrivingVehicle>& vehicle, int index = 0)
    {
        return (*vehicle->get_gameObject()->GetComponents<Brenvik::FarseerCollider>())[index]->get_fixture();
    }

    // The contact as the zone's body relays it.
    void Touch(const Ref<GamePhysics::Fixture>& other)
    {
        // The contact passed on is null, so the zone's handler has to work from the two fixtures
        // alone. The flag is not looked at afterwards.
        bool enabled = true;
        m_Zone->body->RaiseCollisionEnter(ZoneFixture(), other, Ref<GamePhysics::Contact>(), enabled);
    }

    static Ref<FarseerRigidbody> BodyOf(const Ref<Brenvik::Driving::DrivingVehicle>& vehicle)
    {
        return vehicle->GetComponent<FarseerRigidbody>();
    }

    Ref<BrakingArrivalZone> m_Zone;
    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
};

TEST_F(BrakingArrivalZoneTest, AVehicleTouchingWithTwoFixturesIsTrackedOnce)
{
    Ref<Brenvik::Driving::DrivingVehicle> vehicle = MakeVehicle(2);
    // Colliders without fixtures would make the touches below meaningless, so the test stops here
    // if one is missing.
    ASSERT_TRUE(ZoneFixture());
    ASSERT_TRUE(FixtureOf(vehicle, 1));
    ASSERT_TRUE(m_Zone->body);
    Touch(FixtureOf(vehicle, 0));
    Touch(FixtureOf(vehicle, 1));
    // Both fixtures belong to one body, so the second touch finds it tracked already and adds
    // neither a body nor an id.
    EXPECT_EQ(m_Zone->trackedBodies->Count(), 1);
    EXPECT_EQ(m_Zone->contactIds->get_Count(), 1) << "the second fixture's id is not recorded";
    EXPECT_TRUE(m_Zone->contactIds->Contains(FixtureOf(vehicle, 0)->get_FixtureId()));

    // Its contact ending stops the tracking and reports it.
    m_Zone->body->RaiseCollisionExit(ZoneFixture(), FixtureOf(vehicle, 0));
    EXPECT_EQ(m_Zone->trackedBodies->Count(), 0);
    // No step has run in this test, so the single event can only come from the contact's end.
    EXPECT_EQ(vehicle->handledEvents->Count(), 1);
}

TEST_F(BrakingArrivalZoneTest, AFastVehicleIsBrakedTwiceAsHardDownwardsAndASlowOneReportedAfterEveryStep)
{
    struct Case
    {
        const char* what;
        Vector2 velocity;
        Vector2 after;
        int32_t reports;
    };
    // Downwards 4 * 0.85 = 3.4; in the other directions 4 * 0.925 = 3.7. A speed of exactly 3
    // already counts as arrived, and an arrived vehicle keeps its velocity unchanged.
    const Case cases[] = {
        {"down at 4: 15 % less", {0.0f, -4.0f}, {0.0f, -3.4f}, 0},
        {"sideways at 4: 7.5 % less", {4.0f, 0.0f}, {3.7f, 0.0f}, 0},
        {"up at 4: 7.5 % less", {0.0f, 4.0f}, {0.0f, 3.7f}, 0},
        {"at 3: arrived", {3.0f, 0.0f}, {3.0f, 0.0f}, 1},
        {"slow", {1.0f, -0.5f}, {1.0f, -0.5f}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Brenvik::Driving::DrivingVehicle> vehicle = MakeVehicle();
        BodyOf(vehicle)->set_velocity(c.velocity);
        Touch(FixtureOf(vehicle));
        // Called directly, without stepping the world, so braking is the only thing that can
        // change the velocity.
        m_Zone->OnAfterStep();
        const Vector2 v = BodyOf(vehicle)->get_velocity();
        EXPECT_NEAR(v.x, c.after.x, 1e-5f);
        EXPECT_NEAR(v.y, c.after.y, 1e-5f);
        EXPECT_EQ(vehicle->handledEvents->Count(), c.reports);
        m_Zone->OnAfterStep();
        // The doubling also holds for the fast cases: the second call finds 3.4 or 3.7, still
        // above 3, so the vehicle is braked again and the count stays at 0.
        EXPECT_EQ(vehicle->handledEvents->Count(), c.reports * 2) << "reported again while it touches";
        // The state event empties the zone, so the next case starts without this vehicle being
        // tracked.
        m_Zone->OnStateEvent1(LevelState::kBuilding, LevelState::kSimulation);
    }
}

TEST_F(BrakingArrivalZoneTest, TheEventKindFollowsTheVehicleState)
{
    struct Case
    {
        int32_t state;
        int32_t kind;
        float value;
        int32_t counted;
    };
    // Each row gives the state, the expected kind and value, and the rise in arrivedCount. Only
    // state 0 is counted; 2 and 3 share a kind and are the only ones with value 1; 4 and -1 both
    // end in kind 9, the result for states without a kind of their own.
    const Case cases[] = {{0, 3, 0.0f, 1}, {1, 7, 0.0f, 0}, {2, 4, 1.0f, 0}, {3, 4, 1.0f, 0}, {4, 9, 0.0f, 0},
                          {-1, 9, 0.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("state " + std::to_string(c.state));
        Ref<Brenvik::Driving::DrivingVehicle> vehicle = MakeVehicle();
        vehicle->state = c.state;
        // One zone serves all the cases, so without this reset the arrival counted for state 0
        // would still show in the next row.
        m_Zone->arrivedCount = 0;
        // Called directly, without a touch or a step, so speed and tracking play no part in the
        // result.
        m_Zone->ReportArrival(vehicle->get_gameObject());
        ASSERT_EQ(vehicle->handledEvents->Count(), 1);
        const Brenvik::VehicleEvent sent = (*vehicle->handledEvents)[0];
        EXPECT_EQ(sent.kind, c.kind);
        EXPECT_EQ(sent.value, c.value);
        EXPECT_EQ(sent.first.x, 0.0f);
        EXPECT_EQ(sent.second.y, 0.0f);
        EXPECT_EQ(m_Zone->arrivedCount, c.counted);
    }
    // A disabled vehicle ignores the event; an object without a vehicle is no report.
    Ref<Brenvik::Driving::DrivingVehicle> off = MakeVehicle();
    off->set_enabled(false);
    m_Zone->ReportArrival(off->get_gameObject());
    EXPECT_EQ(off->handledEvents->Count(), 0);
    // Nothing is expected afterwards: the check is that the call returns without raising.
    m_Zone->ReportArrival(Make("plain"));
}

TEST_F(BrakingArrivalZoneTest, ANonVehicleIsMarkedReachedUnlessExcluded)
{
    for (bool excluded : {false, true})
    {
        SCOPED_TRACE(excluded ? "excluded" : "not excluded");
        Ref<QuarnEngine::GameObject> crate = Make("crate");
        crate->SetActive(false);
        crate->get_transform()->set_position(QuarnEngine::Vector3{-50.0f, 50.0f, 0.0f});
        crate->AddComponent<FarseerRigidbody>()->bodyType = 2;
        crate->AddComponent<Brenvik::FarseerCircleCollider>()->radius = 0.5f;
        Ref<Brenvik::NonVehicleTarget> target = crate->AddComponent<Brenvik::NonVehicleTarget>();
        // Set while the crate is still inactive, so the flag is in place before the target wakes
        // and before the touch.
        target->excluded = excluded;
        crate->SetActive(true);
        Touch(crate->GetComponent<Brenvik::FarseerCollider>()->get_fixture());
        EXPECT_EQ(target->reached, !excluded);
        // Excluded or not, an object without a vehicle is never tracked, so it is neither braked
        // nor reported by later steps.
        EXPECT_EQ(m_Zone->trackedBodies->Count(), 0);
    }
}

TEST_F(BrakingArrivalZoneTest, AMainStateForgetsEverythingAndOnceDisabledNothingReachesTheZone)
{
    Ref<Brenvik::Driving::DrivingVehicle> vehicle = MakeVehicle();
    // Speed 1 is slow enough to count as arrived, so a single step raises arrivedCount.
    BodyOf(vehicle)->set_velocity(Vector2{1.0f, 0.0f});
    Touch(FixtureOf(vehicle));
    m_Zone->OnAfterStep();
    // The count must be 1 first, or finding 0 after the state change would prove nothing.
    ASSERT_EQ(m_Zone->arrivedCount, 1);
    // Goes through the broadcaster rather than the zone's own method, so the subscription is
    // tested as well.
    m_Broadcaster->ChangeState(LevelState::kSimulation, true);
    EXPECT_EQ(m_Zone->trackedBodies->Count(), 0);
    EXPECT_EQ(m_Zone->contactIds->get_Count(), 0);
    EXPECT_EQ(m_Zone->arrivedCount, 0);

    // Before disabling, the relayed contacts and the stepper's steps reach the zone.
    Touch(FixtureOf(vehicle));
    // Speed 10 is well above the arrival speed, so a step that reaches the zone must lower it.
    // This is the counterpart of the last check, where the same speed has to survive.
    BodyOf(vehicle)->set_velocity(Vector2{10.0f, 0.0f});
    m_Stepper->StartStepping();
    m_Stepper->Step();
    EXPECT_LT(BodyOf(vehicle)->get_velocity().x, 10.0f);

    // Enabling again does not bring the subscriptions back, since they are made in Awake, which
    // does not run a second time.
    m_Zone->set_enabled(false);
    m_Zone->set_enabled(true);
    Touch(FixtureOf(vehicle));
    EXPECT_EQ(m_Zone->trackedBodies->Count(), 0) << "no contact reaches it";
    // Added by hand because touches no longer track anything. With an empty list the velocity
    // would stay at 10 even if the step did reach the zone.
    m_Zone->trackedBodies->Add(BodyOf(vehicle));
    BodyOf(vehicle)->set_velocity(Vector2{10.0f, 0.0f});
    m_Stepper->Step();
    EXPECT_FLOAT_EQ(BodyOf(vehicle)->get_velocity().x, 10.0f) << "no step reaches it";
}

TEST_F(BrakingArrivalZoneTest, TheSubscriptionsMadeInAwakeOutliveTheInitialisation)
{
    // The zone's initialisation ran in SetUp and left it enabled: what Awake subscribed is still there.
    EXPECT_EQ(m_Zone->get_Status(), Ostrevan::kStatusCompleted);
    // The handlers are tested on the body itself: a non-empty event means that someone is still
    // subscribed.
    EXPECT_TRUE(m_Zone->body->CollisionEnter);
    EXPECT_TRUE(m_Zone->body->CollisionExit);
    m_Zone->set_enabled(false);
    // The event is empty afterwards, so the zone was its only subscriber.
    EXPECT_FALSE(m_Zone->body->CollisionEnter) << "a real disable drops them";
}

TEST_F(BrakingArrivalZoneTest, TheVehiclesZoneBesideItKeepsItsNameAndState)
{
    // This zone is never touched; it is there to show that contacts and steps of the braking zone
    // leave its lists alone.
    Ref<Brenvik::ArrivalZone> goal = Make("goal")->AddComponent<Brenvik::ArrivalZone>();
    Ref<Brenvik::Driving::DrivingVehicle> vehicle = MakeVehicle();
    Touch(FixtureOf(vehicle));
    m_Zone->OnAfterStep();
    EXPECT_EQ(goal->pending->Count(), 0);
    EXPECT_EQ(goal->get_Count(), 0);
    using System::Type;
    // Both lookups compare type objects by identity, so each full name must lead to its own class
    // and not to the similarly named one.
    EXPECT_EQ(Type::GetType(System::String::FromUtf8("Brenvik.Simulation.BrakingArrivalZone, Brenvik.dll")).Get(),
              ScriptRuntime::TypeOf<BrakingArrivalZone>().Get());
    EXPECT_EQ(Type::GetType(System::String::FromUtf8("Brenvik.ArrivalZone, Brenvik.dll")).Get(),
              ScriptRuntime::TypeOf<Brenvik::ArrivalZone>().Get());
}
} // namespace BrakingArrivalZoneTests
} // namespace GameTests
