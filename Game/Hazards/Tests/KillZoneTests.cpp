// Kill zones: listed vehicles are destroyed with the zone's reason, the contact point and the zone's fade;
// a switched-off zone or one without kinds refuses every overlap; unlisted kinds pass; links that fall in
// are broken at the next step, and a broken link is left alone; slowOtherBody halves the entering body's
// velocities.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Hazards/KillZone.h"
#include "Game/Hazards/Tests/HazardSceneFixture.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"

#include <optional>
#include <vector>

namespace GameTests
{
using Brenvik::DestroyInfo;
using Brenvik::FarseerRigidbody;
using Brenvik::KillZone;
using Brenvik::Vehicle;

namespace
{
using KillZoneTest = HazardSceneFixture;

// Frames enough for a vehicle without a bridge to drive off the edge and fall into the pit.
constexpr int32_t kFallFrames = 600;
constexpr float kZoneTop = -4.0f; // the ground blocks' bottom
} // namespace

// The handler is called directly with chosen fixtures, so each case tests one decision without
// waiting for a real fall. None of the cases destroys the vehicle.
TEST_F(KillZoneTest, OverlapsAreRefusedPassedOrEndWhatFellInAsTheZoneAndTheOtherSay)
{
    enum class Other
    {
        Vehicle,
        Link,
        BrokenLink,
    };
    struct Case
    {
        const char* name;
        Other other;
        bool active;
        bool kindListed;
        bool kindsEmpty;
        bool accepted;
        int32_t triggered;
    };
    const Case cases[] = {
        {"a kind not listed", Other::Vehicle, true, false, false, true, 0},
        {"an inactive zone", Other::Vehicle, false, true, false, false, 0},
        {"an empty kind list", Other::Vehicle, true, true, true, false, 0},
        {"a link falling in", Other::Link, true, true, false, true, 1},
        {"an already broken link", Other::BrokenLink, true, true, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The bridge is needed in every case, since a link is fetched below even when the vehicle
        // is the one that enters.
        Start(1, Road(6.0f, 3));
        Ref<KillZone> zone = Zone();
        ASSERT_TRUE(zone->get_isActive()) << "switched on once the run began";
        int32_t triggered = 0;
        zone->add_Triggered(System::Action<>::FromLambda([&triggered] { ++triggered; }));
        // Set after Start, because the zone is switched on when the run begins and would overwrite
        // an earlier value.
        zone->set_isActive(c.active);
        if (c.kindsEmpty)
            zone->vehicleKinds->Clear();
        Ref<Vehicle> vehicle = m_Scene.vehicles[0];
        if (!c.kindListed)
            vehicle->kind = 5;
        Ref<Brenvik::BridgeLink> link = (*m_Scene.controller->links)[0];
        // A direct Break() leaves breakRequested unset, which is what lets the last check of the
        // case show that the zone made no request of its own.
        if (c.other == Other::BrokenLink)
            link->Break();
        Ref<GamePhysics::Fixture> other = c.other == Other::Vehicle
                                              ? FixtureOf((*vehicle->get_bodies()->rigidbodies)[1])
                                              : link->GetComponent<Brenvik::FarseerCollider>()->get_fixture();
        // Starts as true, so that false afterwards can only come from the zone refusing the
        // overlap.
        bool accept = true;
        // An empty contact will do, as no case gets as far as destroying a vehicle, which is what
        // takes a contact point.
        zone->OnTriggerEntered(FixtureOf(zone->body), other, Ref<GamePhysics::Contact>(), accept);
        EXPECT_EQ(accept, c.accepted);
        EXPECT_EQ(triggered, c.triggered);
        EXPECT_FALSE(vehicle->get_isDestroyed());
        if (c.other == Other::Link)
        {
            // Inside the callback the zone may only ask for the break; the link itself changes in
            // the frame that follows.
            EXPECT_TRUE(link->breakRequested);
            EXPECT_FALSE(link->IsBroken) << "the break waits for the next step";
            RunFrame();
            EXPECT_TRUE(link->IsBroken);
        }
        if (c.other == Other::BrokenLink)
            EXPECT_FALSE(link->breakRequested) << "not broken again";
        TearDownScene();
    }
}

TEST_F(KillZoneTest, AListedVehicleFallingInIsDestroyedWithTheContactPointAndTheZonesFade)
{
    Start();
    Ref<KillZone> zone = Zone();
    // An unusual value, so that the duration checked below can be traced to this zone.
    zone->fadeDuration = 2.5f;
    std::vector<DestroyInfo> destroyed;
    m_Scene.vehicles[0]->add_Destroyed(
        System::Action<DestroyInfo>::FromLambda([&destroyed](DestroyInfo info) { destroyed.push_back(info); }));
    int32_t triggered = 0;
    zone->add_Triggered(System::Action<>::FromLambda([&triggered] { ++triggered; }));
    // Stops at the first destruction, so the vehicle's position is still close to where it touched
    // the zone when it is compared below.
    for (int32_t frame = 0; frame < kFallFrames && destroyed.empty(); ++frame)
        RunFrame();
    // Exactly one, even if several of the vehicle's bodies reach the zone in the same frame.
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].kind, KillZone::kFallReason);
    EXPECT_FLOAT_EQ(destroyed[0].duration, 2.5f);
    EXPECT_NEAR(destroyed[0].point.y, kZoneTop, 0.5f) << "where the vehicle met the zone's top";
    EXPECT_GT(destroyed[0].point.x, 0.0f);
    EXPECT_LT(destroyed[0].point.x, m_Scene.vehicles[0]->GetCenterOfMass().x + 2.0f);
    // Not exactly one, because more than one body may have entered by the end of that frame.
    EXPECT_GE(triggered, 1);
    EXPECT_TRUE(m_Scene.vehicles[0]->get_isDestroyed());
    EXPECT_EQ(CountLogged("NullReferenceException"), 0) << "the contact was read in its own callback";
}

// The test relies on the order within one overlap: Destroyed is raised first, then the body is
// slowed, then Triggered is raised. The first handler therefore sees the full velocities and the
// second the halved ones.
TEST_F(KillZoneTest, SlowOtherBodyHalvesBothVelocitiesOfTheBodyThatEntered)
{
    Start();
    Ref<KillZone> zone = Zone();
    zone->slowOtherBody = true;
    Ref<System::Collections::Generic::List<FarseerRigidbody>> bodies = m_Scene.vehicles[0]->get_bodies()->rigidbodies;
    struct Motion
    {
        QuarnEngine::Vector2 velocity;
        float spin;
    };
    std::vector<Motion> before;
    // Records all bodies, since it is not known beforehand which of them enters first.
    m_Scene.vehicles[0]->add_Destroyed(System::Action<DestroyInfo>::FromLambda(
        [&](DestroyInfo)
        {
            for (int32_t i = 0; i < bodies->Count(); ++i)
                before.push_back({(*bodies)[i]->get_velocity(), (*bodies)[i]->get_angularVelocity()});
        }));
    int32_t halved = -1;
    zone->add_Triggered(System::Action<>::FromLambda(
        [&]
        {
            // Only the first slowed body is examined, and nothing can be compared until the
            // destruction has filled the snapshot.
            if (halved >= 0 || before.empty())
                return;
            for (int32_t i = 0; i < bodies->Count(); ++i)
            {
                const QuarnEngine::Vector2 v = (*bodies)[i]->get_velocity();
                // An exact comparison works because no physics step may come between the two
                // events: a body that was not slowed still has the very same value, while one
                // falling at -6 now reads -3.
                if (v.y != before[i].velocity.y)
                {
                    halved = i;
                    EXPECT_FLOAT_EQ(v.x, 0.5f * before[i].velocity.x);
                    EXPECT_FLOAT_EQ(v.y, 0.5f * before[i].velocity.y);
                    EXPECT_NEAR((*bodies)[i]->get_angularVelocity(), 0.5f * before[i].spin, 1e-2f);
                }
            }
        }));
    // The loop ends with the frame that slowed a body, or after kFallFrames, in which case halved
    // is still -1 and the next check fails.
    for (int32_t frame = 0; frame < kFallFrames && halved < 0; ++frame)
        RunFrame();
    ASSERT_GE(halved, 0) << "one body entered first and was slowed";
    // Rules out an empty proof: half of a zero velocity is still zero and would show nothing.
    EXPECT_LT(before[static_cast<size_t>(halved)].velocity.y, 0.0f) << "it was falling";
}
} // namespace GameTests
