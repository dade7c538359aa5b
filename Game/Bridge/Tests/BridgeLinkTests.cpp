// Bridge links made by the controller: end order, depth, spring force, stress and breaking, placement,
// the crossing test, cost, and bad input (zero length, missing or foreign joints).
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/Random.h"

#include <cmath>

namespace GameTests
{
using Brenvik::BridgeController;
using Brenvik::BridgeEditing;
using Brenvik::BridgeJoint;
using Brenvik::BridgeLink;
using QuarnEngine::Vector2;

namespace
{
using BridgeLinkTest = BridgeSceneFixture;

// Moves the link's second joint (its body too, which the step writes back to the transform).
void Stretch(BridgeLink& link, float farEndX)
{
    Ref<BridgeJoint> joint = link.GetJoint(1);
    // The transform is in world units, 2 to the model unit: a farEndX of 4.25 puts the joint at x
    // = 8.5.
    joint->get_transform()->set_position(QuarnEngine::Vector3{2.0f * farEndX, 0.0f, 0.0f});
    // A joint may not have a physics body yet; then the transform is all there is to move.
    if (joint->body->get_hasBody())
        joint->body->set_position(Vector2{2.0f * farEndX, 0.0f});
}
} // namespace

TEST_F(BridgeLinkTest, CreateLinkOrdersItsEndsLeftToRightThenBottomToTop)
{
    MakeBridgeScene();
    struct Case
    {
        Vector2 a, b, start, end;
    };
    // The first case swaps ends given right to left. In the second the x values differ by only
    // 0.005, which counts as the same column, so the lower point becomes the start although it
    // lies slightly further right.
    const Case cases[] = {{{2.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}},
                          {{1.0f, 3.0f}, {1.005f, 2.0f}, {1.005f, 2.0f}, {1.0f, 3.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a.x);
        Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, c.a, c.b);
        ASSERT_TRUE(link);
        EXPECT_NEAR(link->GetJoint(0)->GetPosition().x, c.start.x, 1e-5f);
        EXPECT_NEAR(link->GetJoint(0)->GetPosition().y, c.start.y, 1e-5f);
        EXPECT_NEAR(link->GetJoint(1)->GetPosition().x, c.end.x, 1e-5f);
        EXPECT_NEAR(link->GetJoint(1)->GetPosition().y, c.end.y, 1e-5f);
    }
}

TEST_F(BridgeLinkTest, DepthOffsetRepeatsForTheSamePointsAndLeavesTheEngineSequenceAlone)
{
    MakeBridgeScene();
    // The first draw after seeding is noted, then the same seed is set again. If making the link
    // drew from the engine's random sequence, the next draw would no longer match.
    QuarnEngine::Random::InitState(7);
    const float expected = QuarnEngine::Random::Range(0.0f, 1.0f);
    QuarnEngine::Random::InitState(7);
    Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{1.0f, 0.5f}, Vector2{3.0f, 1.0f});
    EXPECT_EQ(QuarnEngine::Random::Range(0.0f, 1.0f), expected);
    const float depth = BridgeEditing::DepthOffset(Vector2{1.0f, 0.5f}, Vector2{3.0f, 1.0f});
    // The offset depends on the two points alone, so a link rebuilt at the same place gets the
    // same depth.
    EXPECT_EQ(BridgeEditing::DepthOffset(Vector2{1.0f, 0.5f}, Vector2{3.0f, 1.0f}), depth);
    EXPECT_LE(std::fabs(depth), 0.05f);
    EXPECT_FLOAT_EQ(link->get_transform()->get_position().z, depth);
}

TEST_F(BridgeLinkTest, LinkForceHasADeadZoneAndRopesOnlyPull)
{
    MakeBridgeScene();
    struct Case
    {
        int32_t type;
        float rest, current, force;
    };
    // At rest length 4 the force follows the root of the change in length: 500 x sqrt(0.25) = 250
    // and 500 x sqrt(0.002) = 22.36, negative when stretched and positive when compressed. A
    // change of 0.0005 falls in the dead zone. Type 3 shortened to 3.75 gives 0, where type 2
    // pushes back with 250.
    const Case cases[] = {{2, 4.0f, 4.0005f, 0.0f},  {2, 4.0f, 3.9995f, 0.0f}, {3, 4.0f, 3.75f, 0.0f},
                          {3, 4.0f, 4.25f, -250.0f}, {2, 4.0f, 3.75f, 250.0f}, {2, 4.0f, 4.002f, -22.36068f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.current);
        EXPECT_NEAR(m_Controller->Simulation().LinkForce(Brenvik::LinkTypes::FromKind(c.type), c.rest, c.current),
                    c.force, 1e-2f);
    }
}

TEST_F(BridgeLinkTest, SuddenStressOfFiveBreaksInOneStepAndTheBrokenLinkFalls)
{
    MakeBridgeScene();
    // The broken link changes to the layer named for the current detail level, so that name needs
    // a number before the break; 9 is checked further down.
    m_Tags->RegisterLayer(9, Brenvik::LevelNames::kBrokenLinkLayers[m_Controller->detailLevel]);
    StartWorld();
    Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f});
    m_Controller->Simulation().Start();
    Ref<BridgeJoint> first = link->GetJoint(0);
    Ref<BridgeJoint> second = link->GetJoint(1);
    // The joints move at 0.2 and 0.4, a mean of 0.3 to the right, which the broken link has to
    // carry on with.
    first->SetVelocity(Vector2{0.2f, 0.0f});
    second->SetVelocity(Vector2{0.4f, 0.0f});
    Stretch(*link, 4.25f); // 250 units of force
    // Stress is the squared force over this maximum: 250 x 250 / (250 x 250 / 5) = 5.
    link->maxForceSquared = 250.0f * 250.0f / 5.0f;
    m_Stepper->Step();
    ASSERT_TRUE(link->IsBroken) << "stress 5, smoothed (3 x 0 + 5) / 4 = 1.25";
    EXPECT_NEAR(link->get_SmoothedStress(), 1.25f, 0.05f) << "the joints moved a little in the step";
    EXPECT_TRUE(link->IsDynamic());
    EXPECT_EQ(link->get_gameObject()->get_layer(), 9);
    // Breaking lets go at both ends: the link forgets its joints and the joint no longer counts
    // the link. The joints were fetched before the step because the link cannot give them
    // afterwards.
    EXPECT_FALSE(link->GetJoint(0) || link->GetJoint(1));
    EXPECT_EQ(first->get_AttachmentCount(), 0);
    EXPECT_EQ(OstrevanAudio::AudioController::get_PlayedItems()->Count(), 1);
    // Taken after the break, so that only the free fall of the next five steps is measured.
    const float startY = link->body->get_position().y;
    for (int i = 0; i < 5; ++i)
        m_Stepper->Step();
    EXPECT_LT(link->body->get_position().y, startY);
    EXPECT_GT(link->body->get_velocity().x, 0.0f) << "it keeps the joints' mean motion to the right";
}

TEST_F(BridgeLinkTest, ABreakRequestedTwiceBreaksOnce)
{
    MakeBridgeScene();
    StartWorld();
    Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f});
    m_Controller->Simulation().Start();
    int breaks = 0;
    // Subscribed before the first request, so that no break can go uncounted.
    Brenvik::GameEvent::op_Addition(link->broken, System::Action<>::FromLambda([&breaks] { ++breaks; }));
    // Two requests come before the same step and a third after the link has broken. Neither repeat
    // may raise the event again.
    link->RequestBreak();
    link->RequestBreak();
    m_Stepper->Step();
    link->RequestBreak();
    m_Stepper->Step();
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(link->IsBroken);
}

TEST_F(BridgeLinkTest, TypeOneIsBuiltAsTypeTwoWithOneMessage)
{
    MakeBridgeScene();
    // Messages from making the scene are dropped, so only those of the link's creation are
    // counted.
    m_Log.Clear();
    Ref<BridgeLink> link = Link(Brenvik::LinkType::Beam, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
    EXPECT_EQ(link->LinkType, Brenvik::LinkType::Road);
    // The weight is that of type 2, 2 per unit of length: 2 x 2 = 4.
    EXPECT_FLOAT_EQ(link->get_Weight(), 4.0f);
    EXPECT_EQ(CountLogged("type 1 is built as type 2"), 1);
}

TEST_F(BridgeLinkTest, PlacementIsSkippedBelowTheMinimumMoveUnlessForced)
{
    MakeBridgeScene();
    Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
    struct Case
    {
        bool drivable;
        float move;
        bool force;
        bool moves;
    };
    // The smallest move that counts lies between 0.04 and 0.06 for a link that is not drivable,
    // and between 0.009 and 0.011 for a drivable one. Force skips the test, so 0.04 then moves the
    // link.
    const Case cases[] = {{false, 0.04f, false, false},
                          {false, 0.06f, false, true},
                          {false, 0.04f, true, true},
                          {true, 0.009f, false, false},
                          {true, 0.011f, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.drivable << " " << c.move << " " << c.force);
        link->IsDrivable = c.drivable;
        // The forced call puts the link back at x = 0 whatever the case before left, so any other
        // x afterwards comes from the second call.
        link->PlaceBetween(true, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
        // Both ends shift by the same amount, so the length stays 2 and only the move is tested.
        link->PlaceBetween(c.force, Vector2{c.move, 0.0f}, Vector2{2.0f + c.move, 0.0f});
        EXPECT_EQ(link->get_transform()->get_position().x != 0.0f, c.moves);
    }
}

TEST_F(BridgeLinkTest, ASegmentCrossesAtFiveDegreesButNotAtFifteen)
{
    MakeBridgeScene();
    Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f});
    for (const float degrees : {5.0f, 15.0f})
    {
        SCOPED_TRACE(degrees);
        // Shares the start, and its far end lies 0.2 across the link's line within its length.
        const Vector2 farEnd{0.2f / std::tan(degrees * 0.017453292f), 0.2f};
        // The far end is at about (2.29, 0.2) for 5 degrees and (0.75, 0.2) for 15, both within
        // the link's length of 4, so the angle alone decides. The 10 here merely separates the two
        // cases.
        EXPECT_EQ(link->CrossesLink(Vector2{0.0f, 0.0f}, farEnd), degrees < 10.0f);
    }
}

TEST_F(BridgeLinkTest, CostRoundsThenCutsToFifty)
{
    MakeBridgeScene();
    m_Controller->type2Settings->pricePerLength = 100.0f;
    // The price applies to the length plus 1: 100 x (2.3 + 1) = 330, then down to the next
    // multiple of 50.
    EXPECT_EQ(Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{2.3f, 0.0f})->GetCost(), 300)
        << "round(330), cut to 300";
    // The rope keeps its own price of 150, untouched by the change to type 2: 150 x (0.9 + 1) =
    // 285, cut to 250.
    EXPECT_EQ(Link(Brenvik::LinkType::Rope, Vector2{0.0f, 2.0f}, Vector2{0.9f, 2.0f})->GetCost(), 250)
        << "150 x 1.9 = 285";
}

TEST_F(BridgeLinkTest, BadInputLogsAndGivesZeroForce)
{
    MakeBridgeScene();
    // Both ends at one point still give a link; it is the force, which has no direction to act
    // along, that is refused.
    Ref<BridgeLink> zero = Link(Brenvik::LinkType::Road, Vector2{1.0f, 1.0f}, Vector2{1.0f, 1.0f});
    ASSERT_TRUE(zero);
    m_Log.Clear();
    Vector2 force = zero->ComputeSpringForce();
    EXPECT_EQ(force, Vector2{});
    EXPECT_EQ(CountLogged("zero length"), 1);

    Ref<BridgeLink> normal = Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
    // A joint that exists but belongs to no end of the link gets zero force and one message.
    Ref<BridgeJoint> stranger = m_Controller->Editing().CreateJoint(false, Vector2{5.0f, 5.0f});
    EXPECT_EQ(normal->GetJointForce(stranger), Vector2{});
    EXPECT_EQ(CountLogged("not its own"), 1);

    Ref<QuarnEngine::GameObject> bare = Make("bare");
    // Added straight to an object, the link has no joints from the controller, so Initialize
    // receives two null ones and reports it once.
    Ref<BridgeLink> lonely = bare->AddComponent<BridgeLink>();
    lonely->Initialize(Brenvik::LinkType::Road, Ref<BridgeJoint>(), Ref<BridgeJoint>(),
                       KolvaneProtocolBuffersModel::SegmentMode::NotDrivable, false, false);
    EXPECT_EQ(CountLogged("missing a joint"), 1);
    EXPECT_EQ(lonely->ComputeSpringForce(), Vector2{});
    // Without joints there are no end points to save, so the segment is null.
    EXPECT_FALSE(lonely->ToSegment());
}
} // namespace GameTests
