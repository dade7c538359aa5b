// Joint components: mirrored objects mirror revolute limits and motor speed and prismatic axes at every
// creation, the relative angle of the first creation holds across rebuilds, distance joints keep a short
// rest length and separate equal anchors, break force and reaction need a joint, a broken joint stays
// held until the rebuild, and a missing connected body raises the script exception.
#include "Game/PhysicsComponents/FarseerJointKinds.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "StandIns/GamePhysics2D/Shapes.h"

#include <cmath>
#include <limits>

namespace GameTests
{
using Brenvik::FarseerRigidbody;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
using FarseerJointTest = SimulationSceneFixture;
// The components take degrees and the built joints hold radians, so expected values are scaled by
// this: 45 degrees becomes about 0.785.
constexpr float kRadiansPerDegree = 0.017453292f;

// A half turn about y sends the local x axis to world -x while y stays put, so in the 2D plane the
// object appears flipped left to right. Signs of angles and of x axes on it then reverse.
void Mirror(FarseerRigidbody& body)
{
    body.get_transform()->set_rotation(Quaternion::AngleAxis(180.0f, Vector3{0.0f, 1.0f, 0.0f}));
}

// Puts the joint component on the first body's object and names the second as its connected body.
// Settings made on the returned component are picked up by the CreateWorld call that follows in
// the tests.
template <class Kind> Ref<Kind> Connect(const Ref<FarseerRigidbody>& own, const Ref<FarseerRigidbody>& other)
{
    Ref<Kind> joint = own->get_gameObject()->AddComponent<Kind>();
    joint->connectedBody = other;
    return joint;
}
} // namespace

TEST_F(FarseerJointTest, RevoluteLimitsAndMotorAreMirroredWhenObjectIsTurnedOver)
{
    // Expected joint values, in degrees. Mirroring negates both limits and swaps them, so the
    // lower one stays the smaller: -30..45 becomes -45..30, and a speed of 10 becomes -10.
    struct Case
    {
        bool mirrored;
        float lower;
        float upper;
        float speed;
    };
    for (const Case& c : {Case{false, -30.0f, 45.0f, 10.0f}, Case{true, -45.0f, 30.0f, -10.0f}})
    {
        SCOPED_TRACE(c.mirrored);
        MakeSimulation();
        Ref<FarseerRigidbody> own = MakeBody("own", 0.0f, 0.0f);
        Ref<FarseerRigidbody> other = MakeBody("other", 1.0f, 0.0f);
        if (c.mirrored)
            Mirror(*own);
        auto joint = Connect<Brenvik::FarseerRevoluteJoint>(own, other);
        joint->enableLimit = true;
        joint->lowerAngle = -30.0f;
        joint->upperAngle = 45.0f;
        joint->motorSpeed = 10.0f;
        // Repeating the build shows that each creation starts from the component's own settings.
        // If the mirrored values were written back, the second build would flip them again and
        // give -30..45.
        for (int32_t rebuild = 0; rebuild < 3; ++rebuild)
        {
            m_World->CreateWorld(false);
            ASSERT_TRUE(joint->IsCreated());
            EXPECT_TRUE(joint->joint->m_LimitEnabled);
            EXPECT_FLOAT_EQ(joint->joint->m_LowerAngle, c.lower * kRadiansPerDegree);
            EXPECT_FLOAT_EQ(joint->joint->m_UpperAngle, c.upper * kRadiansPerDegree);
            EXPECT_FLOAT_EQ(joint->joint->m_MotorSpeed, c.speed * kRadiansPerDegree);
        }
        EXPECT_EQ(joint->lowerAngle, -30.0f) << "the setting itself is never changed";
        // Runs the fixture's cleanup and setup by hand so the next case gets a fresh scene. The
        // order leaves the fixture set up at the end, ready for the TearDown that the test
        // framework calls itself.
        TearDown();
        SetUp();
    }
}

TEST_F(FarseerJointTest, PrismaticAxisIsMirroredAtEveryCreationWhenWorldIsRebuilt)
{
    MakeSimulation();
    Ref<FarseerRigidbody> own = MakeBody("own", 0.0f, 0.0f);
    Ref<FarseerRigidbody> other = MakeBody("other", 1.0f, 0.0f);
    Mirror(*own);
    auto joint = Connect<Brenvik::FarseerPrismaticJoint>(own, other);
    // An axis negated in place would alternate between -1 and 1 over these rebuilds; it has to be
    // -1 each time.
    for (int32_t rebuild = 0; rebuild < 3; ++rebuild)
    {
        SCOPED_TRACE(rebuild);
        m_World->CreateWorld(false);
        m_World->ProcessChanges();
        EXPECT_EQ(joint->joint->m_Axis.x, -1.0f);
        EXPECT_EQ(joint->joint->m_Axis.y, 0.0f);
        EXPECT_TRUE(joint->joint->get_Enabled());
    }
    EXPECT_EQ(joint->axis.x, 1.0f);
}

// The bodies are 30 degrees apart at the first creation and 90 at the second. An angle measured
// afresh would be about 1.571 radians, while the stored one stays about 0.524.
TEST_F(FarseerJointTest, ReferenceAngleOfFirstCreationHoldsWhenBodiesTurnedBeforeRebuild)
{
    MakeSimulation();
    Ref<FarseerRigidbody> own = MakeBody("own", 0.0f, 0.0f);
    Ref<FarseerRigidbody> other = MakeBody("other", 1.0f, 0.0f);
    other->get_transform()->set_rotation(Quaternion::Euler(0.0f, 0.0f, 30.0f));
    auto revolute = Connect<Brenvik::FarseerRevoluteJoint>(own, other);
    auto weld = Connect<Brenvik::FarseerWeldJoint>(own, other);
    m_World->CreateWorld(false);
    m_World->ProcessChanges();
    EXPECT_NEAR(revolute->joint->get_ReferenceAngle(), 30.0f * kRadiansPerDegree, 1e-5f);
    EXPECT_TRUE(revolute->referenceAngleStored);

    // The body is turned while no world exists, so the next build starts from the new 90 degree
    // pose.
    m_World->DestroyWorld();
    other->get_transform()->set_rotation(Quaternion::Euler(0.0f, 0.0f, 90.0f));
    m_World->CreateWorld(false);
    m_World->ProcessChanges();
    for (Ref<GamePhysics::AngularJoint> made :
         {Ref<GamePhysics::AngularJoint>(revolute->joint), Ref<GamePhysics::AngularJoint>(weld->joint)})
        EXPECT_NEAR(made->get_ReferenceAngle(), 30.0f * kRadiansPerDegree, 1e-5f);
}

TEST_F(FarseerJointTest, DistanceJointKeepsAShortRestLengthAndSeparatesEqualAnchors)
{
    MakeSimulation();
    Ref<FarseerRigidbody> own = MakeBody("own", 0.0f, 0.0f);
    Ref<FarseerRigidbody> other = MakeBody("other", 1.0f, 0.0f);
    // The bodies stand 1 apart, yet a length of 2 is expected to give a rest length of 0.0001,
    // equal to the gap put between the anchors. A length of 0 stays 0.
    struct Case
    {
        float length;
        float restLength;
    };
    // There is no reset between cases: the second joint is added beside the first on the same two
    // bodies, and the checks read only the newest one.
    for (const Case& c : {Case{2.0f, 0.0001f}, Case{0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.length);
        auto joint = Connect<Brenvik::FarseerDistanceJoint>(own, other);
        joint->length = c.length;
        m_World->CreateWorld(false);
        EXPECT_EQ(joint->joint->m_Length, c.restLength);
        EXPECT_EQ(joint->connectedAnchor.x, 0.0f);
        EXPECT_EQ(joint->connectedAnchor.y, 0.0001f) << "equal anchors are moved apart before the joint is built";
        // The test sets neither value, so these are the ones a newly added component passes on.
        EXPECT_EQ(joint->joint->m_Frequency, 3.0f);
        EXPECT_EQ(joint->joint->m_DampingRatio, 0.5f);
    }
}

TEST_F(FarseerJointTest, BreakForceAndReactionNeedAJointAndBrokenJointIsHeldUntilRebuild)
{
    MakeSimulation();
    Ref<FarseerRigidbody> hook = MakeBody("hook", 0.0f, 5.0f, 0);
    Ref<FarseerRigidbody> weight = MakeBody("weight", 0.0f, 4.0f);
    auto joint = Connect<Brenvik::FarseerRevoluteJoint>(hook, weight);
    // The component exists but no world has been built with it, so there is no joint to ask.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { joint->get_BreakForce(); }).className, "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { joint->GetReactionForce(); }).className, "NullReferenceException");

    m_World->CreateWorld(false);
    // The circle gives the weight its mass: radius 0.5 at density 1 is about 0.785.
    weight->get_body()->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(0.5f, 1.0f));
    EXPECT_EQ(joint->get_BreakForce(), std::numeric_limits<float>::max());
    joint->set_BreakForce(0.5f); // the load is the weight, about 7.9
    m_World->Step(kFixedStep);
    // Breaking does not clear the component's hold on its joint; only the reaction drops to zero.
    EXPECT_TRUE(joint->IsCreated());
    EXPECT_TRUE(joint->joint->get_IsBroken());
    EXPECT_EQ(joint->GetReactionForce().y, 0.0f);

    m_World->CreateWorld(false);
    EXPECT_FALSE(joint->joint->get_IsBroken()) << "the rebuild makes a new joint";
    // The 0.5 set above belonged to the old joint, so the new one starts at the maximum again.
    EXPECT_EQ(joint->get_BreakForce(), std::numeric_limits<float>::max());
}

// A joint component that leaves takes the world's joint with it: the weight it held falls, and the
// world's joint no longer points back at the component.
TEST_F(FarseerJointTest, RemovedJointLetsGoOfItsBodiesWhenTheWorldSteps)
{
    MakeSimulation();
    Ref<FarseerRigidbody> hook = MakeBody("hook", 0.0f, 5.0f, 0);
    Ref<FarseerRigidbody> weight = MakeBody("weight", 0.0f, 4.0f);
    auto joint = Connect<Brenvik::FarseerRevoluteJoint>(hook, weight);
    m_World->CreateWorld(false);
    weight->get_body()->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(0.5f, 1.0f));
    for (int step = 0; step < 25; ++step)
        m_World->Step(kFixedStep);
    EXPECT_NEAR(weight->get_body()->get_Position().y, 4.0f, 0.05f) << "held by the joint";
    // Keeps its own reference, because the component lets go of the joint when disabled and the
    // checks below still need to look at it.
    Ref<GamePhysics::Joint> made = joint->joint;
    ASSERT_TRUE(made && made->get_IsCreated());

    joint->set_enabled(false);
    // The component reports this at once, before any step; the world's side is checked after
    // stepping.
    EXPECT_FALSE(joint->IsCreated());
    for (int step = 0; step < 25; ++step)
        m_World->Step(kFixedStep);
    // Free fall for half a second covers roughly 1.2, from 4.0 to about 2.8, which leaves a clear
    // margin below 3.5.
    EXPECT_LT(weight->get_body()->get_Position().y, 3.5f) << "half a second of falling once the joint is gone";
    EXPECT_FALSE(made->get_IsCreated());
    EXPECT_FALSE(made->get_UserData());
    EXPECT_EQ(m_World->World->get_JointList()->Count(), 0);
}

TEST_F(FarseerJointTest, MissingConnectedBodyRaisesNullReferenceWhenWorldIsBuilt)
{
    MakeSimulation();
    Ref<FarseerRigidbody> own = MakeBody("own", 0.0f, 0.0f);
    // Added directly instead of through Connect, so connectedBody stays unset. The exception is
    // expected from the world build, and the component must not count as created afterwards.
    auto joint = own->get_gameObject()->AddComponent<Brenvik::FarseerWheelJoint>();
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { m_World->CreateWorld(false); }).className, "NullReferenceException");
    EXPECT_FALSE(joint->IsCreated());
}
} // namespace GameTests
