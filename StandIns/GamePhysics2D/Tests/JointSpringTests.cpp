// Soft joints and breaking: a spring swings at its frequency with the effective mass it really moves,
// a joint breaks above its break force and not at it, and a broken joint's bodies stay apart.
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include <cmath>
#include <vector>

namespace GamePhysicsTests
{
using GamePhysics::Joint;

namespace
{
using JointSpringTest = GamePhysicsFixture;
constexpr float kSpringDt = 1.0f / 240.0f;

// The times at which the samples cross their mean going up.
std::vector<float> UpwardCrossings(const std::vector<float>& samples)
{
    float mean = 0.0f;
    for (float sample : samples)
        mean += sample / static_cast<float>(samples.size());
    std::vector<float> times;
    for (size_t index = 1; index < samples.size(); ++index)
        if (samples[index - 1] < mean && samples[index] >= mean)
            times.push_back(static_cast<float>(index) * kSpringDt);
    return times;
}
} // namespace

TEST_F(JointSpringTest, SpringSwingsAtItsFrequencyWhenItsAnchorMakesTheBodyTurn)
{
    // A unit box held off its centre: the spring moves a mass of 0.4 (translation and turning), not 1.
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    Ref<Body> hook = world->CreateBody(Vector2{0.0f, 0.0f}, 0.0f, World::StaticBody);
    Ref<Body> box = MakeBox(*world, Vector2{2.05f, 0.0f}, Vector2{0.5f, 0.5f}, World::DynamicBody);
    Ref<GamePhysics::DistanceJoint> spring = ScriptRuntime::New<GamePhysics::DistanceJoint>(
        hook, box, Vector2{0.0f, 0.5f}, Vector2{0.0f, 0.5f}, false);
    spring->m_Length = 2.0f;
    spring->m_Frequency = 2.0f;
    spring->m_DampingRatio = 0.0f;
    world->AddJoint(spring);
    std::vector<float> anchorX;
    for (int32_t step = 0; step < 480; ++step)
    {
        world->Step(kSpringDt);
        anchorX.push_back(box->GetWorldPoint(Vector2{0.0f, 0.5f}).x);
    }
    const std::vector<float> crossings = UpwardCrossings(anchorX);
    ASSERT_GE(crossings.size(), 3u);
    const float period = (crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1);
    EXPECT_NEAR(1.0f / period, 2.0f, 0.08f);
}

TEST_F(JointSpringTest, JointBreaksAboveItsBreakForceAndHoldsAtIt)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    Ref<Body> hook = world->CreateBody(Vector2{0.0f, 5.0f}, 0.0f, World::StaticBody);
    Ref<Body> weight = MakeBall(*world, Vector2{0.0f, 4.0f});
    Ref<GamePhysics::RevoluteJoint> joint = ScriptRuntime::New<GamePhysics::RevoluteJoint>(
        hook, weight, Vector2{0.0f, 5.0f}, Vector2{0.0f, 5.0f}, true);
    world->AddJoint(joint);
    for (int32_t step = 0; step < 60; ++step)
        world->Step(kSpringDt);
    const Vector2 reaction = joint->GetReactionForce(1.0f / kSpringDt);
    const float load = std::hypot(reaction.x, reaction.y);
    float force = 0.0f;
    joint->set_BreakForce(load);
    EXPECT_FALSE(joint->ExceedsBreakForce(1.0f / kSpringDt, force)) << "a force equal to the threshold holds";
    joint->set_BreakForce(std::nextafter(load, 0.0f));
    EXPECT_TRUE(joint->ExceedsBreakForce(1.0f / kSpringDt, force));

    struct Case
    {
        float breakForce;
        bool breaks;
    };
    for (const Case& c : {Case{load * 1.001f, false}, Case{load * 0.999f, true}})
    {
        SCOPED_TRACE(c.breakForce);
        joint->set_BreakForce(c.breakForce);
        for (int32_t step = 0; step < 60; ++step)
            world->Step(kSpringDt);
        EXPECT_EQ(joint->get_IsBroken(), c.breaks);
    }
}

TEST_F(JointSpringTest, BrokenJointKeepsItsBodiesApartWhenTheyOverlapAfterwards)
{
    Ref<World> world = MakeWorldWithGround();
    Ref<Body> ground = (*world->get_BodyList())[0];
    // The ball sits inside the ground's top; the joint lets them overlap, and so must its breaking.
    Ref<Body> ball = MakeBall(*world, Vector2{0.0f, 0.3f});
    Ref<Body> other = MakeBall(*world, Vector2{3.0f, 0.3f});
    Ref<GamePhysics::RevoluteJoint> joint = ScriptRuntime::New<GamePhysics::RevoluteJoint>(
        ground, ball, Vector2{0.0f, 0.3f}, Vector2{0.0f, 0.3f}, true);
    joint->set_BreakForce(0.1f);
    world->AddJoint(joint);
    for (int32_t step = 0; step < 60; ++step)
        world->Step(1.0f / 60.0f);
    EXPECT_TRUE(joint->get_IsBroken());
    EXPECT_LT(ball->get_Position().y, -1.0f) << "the ball falls through the ground it was joined to";
    EXPECT_GT(other->get_Position().y, 0.5f) << "a ball never joined is pushed out";
}
} // namespace GamePhysicsTests
