// Vehicles on drivable links: where a contact stands decides how its weight is shared by the joints, a
// body that sank in or passed through is put back, no force beyond the contact's reach, and the impact
// factor that softens contact impulses.
#include "Game/Bridge/Simulation/BridgeContact.h"
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

#include <vector>

namespace GameTests
{
using Brenvik::BridgeContact;
using Brenvik::BridgeLink;
using QuarnEngine::Vector2;

namespace
{
class BridgeVehicleTest : public BridgeSceneFixture
{
public:
    // A drivable link from (0, 0) to (4, 0) with dynamic joints.
    Ref<BridgeLink> MakeRoad(bool solid = false)
    {
        MakeBridgeScene(
            [solid](Brenvik::BridgeController& controller)
            {
                if (!solid)
                    return;
                // A deck along the link: the link's x scale is twice its length from its start.
                Ref<Brenvik::FarseerBoxCollider> deck =
                    controller.linkPrefabs->Data()[0]->AddComponent<Brenvik::FarseerBoxCollider>();
                deck->offset = Vector2{0.5f, 0.0f};
                deck->size = Vector2{1.0f, 0.1f};
            });
        StartWorld();
        Ref<BridgeLink> road =
            m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                                .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::Drivable,
                                                .pointA = Vector2{0, 0},
                                                .pointB = Vector2{4, 0},
                                                .takeMode = true});
        m_Controller->Simulation().Start();
        return road;
    }

    // A contact whose body centre stands at the model point.
    Ref<BridgeContact> Vehicle(Vector2 model)
    {
        Ref<Brenvik::FarseerRigidbody> body = MakeBody("vehicle", 2.0f * model.x, 2.0f * model.y);
        return body->get_gameObject()->AddComponent<BridgeContact>();
    }

    // The forces the two joints got, from one world step over still joints (the step turns force into
    // speed); the joints are put back where they were afterwards.
    std::vector<Vector2> JointForces(BridgeLink& road)
    {
        std::vector<Vector2> forces;
        for (int32_t i = 0; i < 2; ++i)
            road.GetJoint(i)->body->set_velocity(Vector2{});
        road.CarryVehicles();
        const QuarnEngine::Vector3 places[2] = {road.GetJoint(0)->get_transform()->get_position(),
                                                road.GetJoint(1)->get_transform()->get_position()};
        m_World->Step(kFixedStep);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<Brenvik::FarseerRigidbody> body = road.GetJoint(i)->body;
            forces.push_back(body->get_velocity() * (body->get_body()->get_Mass() / kFixedStep));
            body->set_velocity(Vector2{});
            body->set_position(Vector2{places[i].x, places[i].y});
            road.GetJoint(i)->get_transform()->set_position(places[i]);
        }
        return forces;
    }
};
} // namespace

TEST_F(BridgeVehicleTest, ContactsAreListedOnceWhenAddedAndLeaveWhenDisabled)
{
    MakeRoad();
    Ref<BridgeContact> vehicle = Vehicle(Vector2{1, 1});
    Ref<Brenvik::SimulatedObject> plain = Make("plain")->AddComponent<Brenvik::SimulatedObject>();
    EXPECT_EQ(m_Controller->simulatedObjects->Count(), 2);
    vehicle->get_gameObject()->SetActive(false);
    plain->get_gameObject()->SetActive(false);
    EXPECT_EQ(m_Controller->simulatedObjects->Count(), 0);
}

TEST_F(BridgeVehicleTest, JointsShareTheWeightByTheSquareOfTheVehiclesPlace)
{
    Ref<BridgeLink> road = MakeRoad();
    ASSERT_TRUE(road->IsDrivable);
    struct Case
    {
        float along, above;
        float joint0, joint1; // downward loads; the full support is 10 x 2
        bool onBridge;
    };
    const Case cases[] = {{0.0f, 0.5f, 20.0f, 0.0f, true},   {2.0f, 0.5f, 15.0f, 5.0f, true},
                          {3.0f, 0.5f, 8.75f, 11.25f, true}, {-0.5f, 0.5f, 0.0f, 0.0f, false},
                          {4.5f, 0.5f, 0.0f, 0.0f, false},   {2.0f, 0.75f, 0.0f, 0.0f, false},
                          {2.0f, 0.65f, 7.5f, 2.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.along << " " << c.above);
        Ref<BridgeContact> vehicle = Vehicle(Vector2{c.along, c.above});
        const std::vector<Vector2> forces = JointForces(*road);
        EXPECT_NEAR(forces[0].y, -c.joint0, 0.01f);
        EXPECT_NEAR(forces[1].y, -c.joint1, 0.01f);
        EXPECT_EQ(vehicle->onBridge, c.onBridge);
        EXPECT_NEAR(vehicle->lastSupportForce, c.joint0 + c.joint1, 1e-3f) << "the vehicle is held up as much";
        if (c.onBridge)
            EXPECT_NEAR(vehicle->surfaceNormal.y, 1.0f, 1e-5f);
        vehicle->get_gameObject()->SetActive(false); // off the controller's list
    }
}

TEST_F(BridgeVehicleTest, TheControllersStepCarriesContactsAtTheLinksEndsAndPassesOverFarOnes)
{
    // In the controller's step a link first passes over the contacts that lie clearly beyond its ends: one
    // at either end, or just inside, must still be carried, and a far one left as the full test leaves it.
    Ref<BridgeLink> road = MakeRoad();
    struct Case
    {
        float along, above;
        bool onBridge;
    };
    const Case cases[] = {{0.0f, 0.5f, true},    {4.0f, 0.5f, true},    {0.001f, 0.5f, true},
                          {3.999f, 0.5f, true},  {-0.01f, 0.5f, false}, {4.01f, 0.5f, false},
                          {-40.0f, 0.5f, false}, {40.0f, 0.5f, false},  {2.0f, 30.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.along << " " << c.above);
        Ref<BridgeContact> vehicle = Vehicle(Vector2{c.along, c.above});
        // A second contact far away: the link must not stop at the first contact it passes over.
        Ref<BridgeContact> far = Vehicle(Vector2{-100.0f, 0.5f});
        m_Controller->SimulationStep();
        EXPECT_EQ(vehicle->onBridge, c.onBridge);
        EXPECT_EQ(vehicle->lastSupportForce > 0.0f, c.onBridge);
        EXPECT_FALSE(far->onBridge);
        vehicle->get_gameObject()->SetActive(false);
        far->get_gameObject()->SetActive(false);
    }
}

TEST_F(BridgeVehicleTest, ABodyThatSankInOrPassedThroughIsPutBackWithoutItsNormalSpeed)
{
    Ref<BridgeLink> road = MakeRoad();
    Ref<QuarnEngine::GameObject> above = Make("reference");
    above->get_transform()->set_position(QuarnEngine::Vector3{4.0f, 3.0f, 0.0f});
    struct Case
    {
        float startY, endY; // model units across the link, upward
    };
    // Radius 0.5, fraction 0.5: a body nearer than 0.25 goes to 0.26; one below goes to one radius above.
    for (const Case c : {Case{0.1f, 0.26f}, Case{-0.2f, 0.5f}, Case{0.3f, 0.3f}})
    {
        SCOPED_TRACE(c.startY);
        Ref<BridgeContact> vehicle = Vehicle(Vector2{2.0f, c.startY});
        vehicle->reference = above->get_transform();
        vehicle->GetBody()->set_velocity(Vector2{1.0f, -3.0f});
        road->CarryVehicles();
        EXPECT_NEAR(vehicle->GetBody()->get_position().y, 2.0f * c.endY, 1e-4f);
        const bool pushed = c.startY != c.endY;
        EXPECT_NEAR(vehicle->GetBody()->get_velocity().y, pushed ? 0.0f : -3.0f, 1e-4f);
        EXPECT_NEAR(vehicle->GetBody()->get_velocity().x, 1.0f, 1e-4f) << "speed along the link is kept";
        vehicle->get_gameObject()->SetActive(false);
    }
}

TEST_F(BridgeVehicleTest, ImpactFactorSoftensTheVelocityChangeOfAContactPoint)
{
    struct Case
    {
        float normalImpulse, normalMass, factor, expected;
    };
    const Case cases[] = {
        {12.0f, 3.0f, 1.0f, 12.0f}, {12.0f, 3.0f, 2.0f, 6.0f}, {0.0f, 3.0f, 2.0f, 0.0f}, {12.0f, 0.0f, 2.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.normalImpulse << " " << c.normalMass << " " << c.factor);
        const Vector2 impulse = BridgeLink::ImpactImpulse(Vector2{0, -1}, c.normalImpulse, c.normalMass, c.factor);
        EXPECT_NEAR(impulse.y, -c.expected, 1e-4f);
        EXPECT_EQ(impulse.x, 0.0f);
    }
}

TEST_F(BridgeVehicleTest, ALandingImpactIsSharedByTheJointsLikeTheWeight)
{
    Ref<BridgeLink> road = MakeRoad(true);
    ASSERT_TRUE(road->collider);
    Ref<Brenvik::FarseerRigidbody> ball = MakeBody("ball", 4.0f, 1.0f);
    ball->get_gameObject()->AddComponent<Brenvik::FarseerCircleCollider>();
    // Read right after the link's own handler, before anything consumes the joints' pending speeds.
    Vector2 pending[2]{};
    int contacts = 0;
    Ostrevan::AtomicCallbackList::Subscribe(road->body->CollisionResolved,
                                            Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>,
                                                               Ref<GamePhysics::Contact>, GamePhysics::ContactImpulse>>(
                                                System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>,
                                                               Ref<GamePhysics::Contact>, GamePhysics::ContactImpulse>::
                                                    FromLambda(
                                                        [&](Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>,
                                                            Ref<GamePhysics::Contact>, GamePhysics::ContactImpulse)
                                                        {
                                                            ++contacts;
                                                            pending[0] = road->GetJoint(0)->pendingVelocity;
                                                            pending[1] = road->GetJoint(1)->pendingVelocity;
                                                        })));
    for (int step = 0; step < 100 && contacts == 0; ++step)
        m_World->Step(kFixedStep);
    ASSERT_GT(contacts, 0);
    EXPECT_LT(pending[0].y, 0.0f) << "the deck is pushed down";
    EXPECT_NEAR(pending[0].y, 3.0f * pending[1].y, 1e-4f) << "three quarters to the near joint, a quarter to the far";
    EXPECT_NEAR(pending[0].x, 0.0f, 1e-4f);

    road->IsBroken = true; // a broken link passes nothing on
    road->GetJoint(0)->pendingVelocity = Vector2{};
    contacts = 0;
    ball->set_velocity(Vector2{0.0f, -1.0f});
    for (int step = 0; step < 5; ++step)
        m_World->Step(kFixedStep);
    ASSERT_GT(contacts, 0);
    EXPECT_EQ(pending[0], (Vector2{}));
}
} // namespace GameTests
