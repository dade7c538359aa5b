// Joints: a joint over its break force is disabled for good and reported once; the kinds refuse what
// Box2D would assert on; reference angles and rope lengths hold.
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include <cmath>
#include <limits>

namespace GamePhysicsTests
{
using GamePhysics::Joint;

namespace
{
using JointTest = GamePhysicsFixture;

int32_t s_Breaks = 0;
float s_BreakForce = 0.0f;
// Also checks that the joint already reads as broken while the event is being raised, not just
// after the step.
void CountBreak(Ref<Joint> joint, float force)
{
    ++s_Breaks;
    s_BreakForce = force;
    EXPECT_TRUE(joint->get_IsBroken());
}

float Distance(Vector2 a, Vector2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

TEST_F(JointTest, JointBreaksOnceAndStaysDisabledWhenReactionExceedsBreakForce)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    Ref<Body> hook = world->CreateBody(Vector2{0.0f, 5.0f}, 0.0f, World::StaticBody);
    Ref<Body> weight = MakeBall(*world, Vector2{0.0f, 4.0f});
    Ref<GamePhysics::RevoluteJoint> joint = ScriptRuntime::New<GamePhysics::RevoluteJoint>(
        hook, weight, Vector2{0.0f, 5.0f}, Vector2{0.0f, 5.0f}, true);
    // Built now, while the weight hangs at y = 4, but added only after the first joint has broken.
    // Its break force stays at the default.
    Ref<GamePhysics::RevoluteJoint> strong = ScriptRuntime::New<GamePhysics::RevoluteJoint>(
        hook, weight, Vector2{0.0f, 5.0f}, Vector2{0.0f, 5.0f}, true);
    // The default is the largest float, so a joint does not break until a limit is set.
    EXPECT_EQ(joint->get_BreakForce(), std::numeric_limits<float>::max());
    // The weight's mass is about pi * 0.25 = 0.785, so holding it against gravity of 10 takes
    // about 7.85, far above this limit. The first step is enough to break the joint.
    joint->set_BreakForce(1.0f);
    joint->Broke += System::Action<Ref<Joint>, float>::Static<&CountBreak>();
    world->AddJoint(joint);
    s_Breaks = 0;

    world->Step(1.0f / 60.0f);
    EXPECT_EQ(s_Breaks, 1);
    EXPECT_GT(s_BreakForce, 1.0f);
    EXPECT_TRUE(joint->get_IsBroken());
    EXPECT_FALSE(joint->get_Enabled());
    EXPECT_EQ(world->get_JointList()->Count(), 0);
    // The argument is the inverse of the time step. A broken joint carries no load, so it reads as
    // zero.
    EXPECT_EQ(joint->GetReactionForce(60.0f).y, 0.0f);
    // Half a second of free fall drops the weight about 1.3 units, to roughly 2.7. It also gives a
    // repeated break report the chance to show up.
    for (int32_t step = 0; step < 30; ++step)
        world->Step(1.0f / 60.0f);
    EXPECT_EQ(s_Breaks, 1);
    EXPECT_LT(weight->get_Position().y, 3.0f) << "nothing holds the weight any more";

    world->AddJoint(strong); // never breaks
    // Puts the weight back straight below the pivot, where the second joint was measured, and at
    // rest. With the speed from the fall it would pull on the joint and swing instead of hanging
    // still.
    weight->SetTransform(Vector2{0.0f, 4.0f}, 0.0f);
    weight->set_LinearVelocity(Vector2{0.0f, 0.0f});
    for (int32_t step = 0; step < 30; ++step)
        world->Step(1.0f / 60.0f);
    EXPECT_TRUE(strong->get_Enabled());
    EXPECT_NEAR(weight->get_Position().y, 4.0f, 0.05f);
}

TEST_F(JointTest, JointIsRefusedWhenBox2DWouldAssertOnIt)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    Ref<Body> a = MakeBall(*world, Vector2{0.0f, 0.0f});
    Ref<Body> b = MakeBall(*world, Vector2{1.0f, 0.0f});
    Ref<GamePhysics::PrismaticJoint> unordered = ScriptRuntime::New<GamePhysics::PrismaticJoint>(
        a, b, Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f}, Vector2{1.0f, 0.0f}, false);
    // The lower limit lies above the upper one, so the range is empty.
    unordered->m_LowerTranslation = 1.0f;
    unordered->m_UpperTranslation = -1.0f;
    Ref<GamePhysics::WheelJoint> noAxis = ScriptRuntime::New<GamePhysics::WheelJoint>(
        a, b, Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f}, false);
    Ref<GamePhysics::DistanceJoint> goneBody =
        ScriptRuntime::New<GamePhysics::DistanceJoint>(a, b, Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f}, false);
    // The three joint types differ, so each is converted to the common base reference; an
    // initializer list needs one element type.
    for (const Ref<Joint>& joint : {Ref<Joint>(unordered), Ref<Joint>(noAxis), Ref<Joint>(goneBody)})
        world->AddJoint(joint);
    b->Dispose(); // before the distance joint is made
    world->ProcessChanges();
    EXPECT_FALSE(unordered->get_IsCreated());
    EXPECT_FALSE(noAxis->get_IsCreated());
    EXPECT_FALSE(goneBody->get_IsCreated());
    // One error for each refused joint. The second ProcessChanges must leave the count as it is.
    EXPECT_EQ(CountErrors(), 3u) << m_Log.GetConsoleText().c_str();
    world->ProcessChanges();
    EXPECT_EQ(CountErrors(), 3u) << "a refused joint is dropped, not retried";
}

TEST_F(JointTest, ReferenceAngleGivenBeforeCreationHoldsWhenJointIsMade)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    Ref<Body> a = MakeBall(*world, Vector2{0.0f, 0.0f});
    Ref<Body> b = MakeBall(*world, Vector2{1.0f, 0.0f});
    // Turned before the joints are constructed, because the constructor measures the angle between
    // the bodies: 0.25 - 0 = 0.25.
    b->set_Rotation(0.25f);
    Ref<GamePhysics::WeldJoint> measured =
        ScriptRuntime::New<GamePhysics::WeldJoint>(a, b, Vector2{0.5f, 0.0f}, Vector2{0.5f, 0.0f}, true);
    Ref<GamePhysics::RevoluteJoint> given =
        ScriptRuntime::New<GamePhysics::RevoluteJoint>(a, b, Vector2{0.5f, 0.0f}, Vector2{0.5f, 0.0f}, true);
    EXPECT_FLOAT_EQ(measured->get_ReferenceAngle(), 0.25f);
    // Set before the joint is made, so it replaces the measured 0.25 and must survive creation.
    given->set_ReferenceAngle(-0.5f);
    world->AddJoint(measured);
    world->AddJoint(given);
    // Makes the joints without a step. The two ask for different angles between the same bodies,
    // so they are only read and never simulated.
    world->ProcessChanges();
    EXPECT_FLOAT_EQ(measured->get_ReferenceAngle(), 0.25f);
    EXPECT_FLOAT_EQ(given->get_ReferenceAngle(), -0.5f);
    // Too late now: the value stays at -0.5 and the attempt logs the one error expected below.
    given->set_ReferenceAngle(1.0f);
    EXPECT_FLOAT_EQ(given->get_ReferenceAngle(), -0.5f);
    EXPECT_EQ(CountErrors(), 1u) << "Box2D cannot change it afterwards";
}

TEST_F(JointTest, RopeHoldsAtMostItsLengthWhenLoaded)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    Ref<Body> hook = world->CreateBody(Vector2{0.0f, 5.0f}, 0.0f, World::StaticBody);
    Ref<Body> weight = MakeBall(*world, Vector2{0.5f, 4.5f});
    // The anchors are local to the bodies and both zero, so the rope runs between the body
    // positions, which is what Distance measures at the end.
    Ref<GamePhysics::RopeJoint> rope =
        ScriptRuntime::New<GamePhysics::RopeJoint>(hook, weight, Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f}, false);
    // The weight starts about 0.71 from the hook, so the rope is slack at first and has to catch
    // the falling weight.
    rope->m_MaxLength = 2.0f;
    world->AddJoint(rope);
    for (int32_t step = 0; step < 120; ++step)
        world->Step(1.0f / 60.0f);
    const float length = Distance(weight->get_Position(), hook->get_Position());
    EXPECT_LE(length, 2.02f);
    // The upper bound alone would also pass for a rope that holds too short; this one shows that
    // it was pulled out to nearly its full length.
    EXPECT_GT(length, 1.9f);
}
} // namespace GamePhysicsTests
