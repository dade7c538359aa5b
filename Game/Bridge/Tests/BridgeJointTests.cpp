// Bridge joints: the mass from their links, and the damping step (no damping, the speed clamp, slack ropes).
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Tests/LogCounting.h"

namespace GameTests
{
using Brenvik::BridgeJoint;
using Brenvik::BridgeLink;
using QuarnEngine::Vector2;

namespace
{
using BridgeJointTest = BridgeSceneFixture;
} // namespace

TEST_F(BridgeJointTest, MassIsOwnMassPlusHalfOfEachLinkWhenLinksAttachAndAnchorsKeepTheirOwn)
{
    MakeBridgeScene();
    Ref<BridgeLink> left = Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f});
    Ref<BridgeLink> right = Link(Brenvik::LinkType::Road, Vector2{4.0f, 0.0f}, Vector2{8.0f, 0.0f});
    Ref<BridgeJoint> middle = m_Controller->Structure().FindRealJointAt(Vector2{4.0f, 0.0f});
    ASSERT_TRUE(middle);
    EXPECT_FLOAT_EQ(middle->GetMass(), 9.0f) << "1 + 2 x (2 x 4 x 0.5)";
    EXPECT_EQ(m_Controller->joints->Count(), 3);

    middle->anchored = true;
    m_Controller->Editing().RemoveLink(left, false);
    m_Controller->Editing().RemoveLink(right, false);
    EXPECT_FLOAT_EQ(middle->GetMass(), 1.0f);
    EXPECT_TRUE(middle->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Controller->joints->Count(), 1) << "joints that are not anchored go with their last link";
}

TEST_F(BridgeJointTest, ComputeStepDampsClampsAndSkipsSlackRopesWhenTheBridgeMoves)
{
    struct Case
    {
        const char* name;
        int32_t type;
        float damping;
        float farEndX;    // the other joint's x: below 4 compresses the link
        Vector2 velocity; // of the joint at the origin, model units
        bool unchanged;   // the new velocity equals the current one
    };
    const Case cases[] = {{"no damping", 2, 0.0f, 4.0f, Vector2{0.3f, 0.1f}, true},
                          {"damped beam", 2, 1.0f, 4.0f, Vector2{0.3f, 0.1f}, false},
                          {"slack rope", 3, 1.0f, 3.0f, Vector2{0.3f, 0.1f}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeBridgeScene([&c](Brenvik::BridgeController& controller) { controller.jointDamping = c.damping; });
        StartWorld();
        Ref<BridgeLink> link = Link(Brenvik::LinkTypes::FromKind(c.type), Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f});
        m_Controller->Simulation().Start();
        Ref<BridgeJoint> joint = link->GetJoint(0);
        link->GetJoint(1)->get_transform()->set_position(QuarnEngine::Vector3{2.0f * c.farEndX, 0.0f, 0.0f});
        joint->SetVelocity(c.velocity);
        Vector2 next{};
        const Vector2 force = joint->ComputeStep(ScriptRuntime::Out(next));
        EXPECT_EQ(next.x == c.velocity.x && next.y == c.velocity.y, c.unchanged) << next.x << "," << next.y;
        // The drag takes at most jointMaxStep (0.1) of the speed 0.316, along the velocity; gravity pulls down.
        const float mass = joint->GetMass();
        const float speed = c.velocity.get_magnitude();
        const Vector2 drag = c.velocity * (-0.1f / speed * mass);
        const Vector2 spring = link->GetJointForce(joint);
        EXPECT_NEAR(force.x, drag.x + spring.x, 1e-3f);
        EXPECT_NEAR(force.y, drag.y + spring.y - mass, 1e-3f);
        TearDown();
        SetUp();
    }
}
} // namespace GameTests

namespace GameTests
{
TEST_F(BridgeJointTest, AJointWithoutLinksFallsAtTheControllersGravityWhenSimulating)
{
    MakeBridgeScene();
    StartWorld();
    Ref<BridgeJoint> joint = m_Controller->Editing().CreateJoint(false, Vector2{0.0f, 0.0f});
    m_Controller->Simulation().Start();
    ASSERT_TRUE(joint->IsDynamic());
    constexpr int kSteps = 50;
    for (int i = 0; i < kSteps; ++i)
        m_Stepper->Step();
    // Gravity 1 model unit per second squared, the drag taking at most 0.1 x mass; the world's own gravity
    // does not reach the joint.
    const float seconds = kSteps * kFixedStep;
    EXPECT_LT(joint->GetVelocity().y, -0.9f * seconds + 0.1f);
    EXPECT_GT(joint->GetVelocity().y, -1.0f * seconds - 0.01f);
}

TEST_F(BridgeJointTest, JointsGoWithTheEngineWhenTheEngineDestroysTheirLinks)
{
    // A scene's teardown destroys the links and joints together: a link going with its object must
    // not send its last joint back to the pool while the engine takes that joint down too.
    MakeBridgeScene();
    Ref<BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f});
    Ref<BridgeJoint> start = link->GetJoint(0);
    Ref<BridgeJoint> end = link->GetJoint(1);
    // The lowest object holding both the link and its joints, as a scene's root holds everything.
    Ref<QuarnEngine::Transform> holder = link->get_transform()->get_parent();
    while (holder && !start->get_transform()->IsChildOf(holder))
        holder = holder->get_parent();
    ASSERT_TRUE(holder) << "the link and its joints share a holder";
    m_Log.Clear();
    QuarnEngine::Object::DestroyImmediate(holder->get_gameObject());
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(start));
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(end));
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
    EXPECT_EQ(CountOf(m_Log, LogType::Warning), 0);
    EXPECT_EQ(CountLogged("while it is being destroyed"), 0);

    // A link the engine destroys alone leaves its joints where they are, for the bridge's own removal.
    MakeBridgeScene();
    link = Link(Brenvik::LinkType::Road, Vector2{0.0f, 0.0f}, Vector2{4.0f, 0.0f});
    start = link->GetJoint(0);
    QuarnEngine::Object::DestroyImmediate(link->get_gameObject());
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(start));
    EXPECT_FALSE(start->get_IsDestroyed());
}
} // namespace GameTests
