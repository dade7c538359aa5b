// Bodies: values Box2D would choke on are refused with one error, mass and inertia follow the layer's
// rules (an off-centre body included), and wrappers of destroyed bodies and worlds read as gone.
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace GamePhysicsTests
{
namespace
{
using BodyTest = GamePhysicsFixture;
// NaN fails every ordered comparison, so a check such as value < 0 lets it through; the cases
// below need refusals that test for finiteness.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
} // namespace

TEST_F(BodyTest, NonFiniteValueIsRefusedWithOneErrorWhenGiven)
{
    struct Case
    {
        const char* name;
        std::function<void(World&, Body&)> call;
    };
    const std::vector<Case> cases = {
        {"set_Position", [](World&, Body& b) { b.set_Position(Vector2{kNaN, 1.0f}); }},
        {"set_Rotation", [](World&, Body& b) { b.set_Rotation(kInfinity); }},
        {"SetTransform", [](World&, Body& b) { b.SetTransform(Vector2{0.0f, 1.0f}, kNaN); }},
        {"set_LinearVelocity", [](World&, Body& b) { b.set_LinearVelocity(Vector2{0.0f, -kInfinity}); }},
        {"set_AngularVelocity", [](World&, Body& b) { b.set_AngularVelocity(kNaN); }},
        {"ApplyForce", [](World&, Body& b) { b.ApplyForce(Vector2{kNaN, 0.0f}); }},
        {"ApplyForce at point", [](World&, Body& b) { b.ApplyForce(Vector2{1.0f, 0.0f}, Vector2{kNaN, 0.0f}); }},
        {"ApplyLinearImpulse", [](World&, Body& b) { b.ApplyLinearImpulse(Vector2{0.0f, kNaN}); }},
        {"ApplyTorque", [](World&, Body& b) { b.ApplyTorque(kNaN); }},
        {"set_Mass", [](World&, Body& b) { b.set_Mass(kNaN); }},
        {"set_Inertia", [](World&, Body& b) { b.set_Inertia(kInfinity); }},
        {"set_LocalCenter", [](World&, Body& b) { b.set_LocalCenter(Vector2{kNaN, 0.0f}); }},
        {"CreateBody", [](World& w, Body&) { EXPECT_TRUE(w.CreateBody(Vector2{kNaN, 0.0f}, 0.0f, 2).IsNull()); }},
        {"Step", [](World& w, Body&) { w.Step(kNaN); }},
        {"set_Gravity", [](World& w, Body&) { w.set_Gravity(Vector2{0.0f, kNaN}); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        // A fresh world for each case keeps a bad value that got in from spoiling the next one.
        // The log is cleared before it is built, so an error from the setup would count too.
        Ref<World> world = MakeWorldWithGround();
        Ref<Body> ball = MakeBall(*world, Vector2{0.0f, 3.0f});
        ball->set_LinearVelocity(Vector2{1.0f, 0.0f});
        world->Step(1.0f / 60.0f);
        // Taken after a step with sideways speed, so the ball has left x = 0 and a call that reset
        // it would show.
        const Vector2 before = ball->get_Position();
        c.call(*world, *ball);
        EXPECT_EQ(CountErrors(), 1u) << m_Log.GetConsoleText().c_str();
        // Exact equality: a refused call leaves the position as it was, Step(NaN) included. NaN
        // equals nothing, so a stored NaN fails here as well.
        EXPECT_EQ(ball->get_Position().x, before.x);
        // A bad force, velocity or mass need not show in the position until a step integrates it,
        // so the world runs on before the finite checks.
        for (int32_t step = 0; step < 10; ++step)
            world->Step(1.0f / 60.0f);
        EXPECT_TRUE(std::isfinite(ball->get_Position().x) && std::isfinite(ball->get_Position().y));
        EXPECT_TRUE(std::isfinite(ball->get_AngularVelocity()) && std::isfinite(ball->get_Mass()));
        EXPECT_TRUE(std::isfinite(world->get_Gravity().y));
    }
}

TEST_F(BodyTest, UnbuildableShapeMakesNoFixtureWhenGiven)
{
    using Points = System::Collections::Generic::List<Vector2>;
    // In the third list the points lie about 0.001 apart, under half of Box2D's linear slop
    // (0.0025), so they weld into one. The last is convex, so only its count, 9 against the limit
    // of 8, rules it out.
    const std::vector<std::vector<Vector2>> polygons = {
        {{0.0f, 0.0f}, {1.0f, 0.0f}},                                   // too few
        {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}},                     // no area
        {{0.0f, 0.0f}, {0.001f, 0.0f}, {0.0f, 0.001f}, {0.0f, 0.0f}},   // welded together
        {{0.0f, 0.0f}, {1.0f, 0.0f}, {kNaN, 1.0f}},                     // not finite
        {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 2}, {-1, 1}, {-0.5f, 0.2f}}, // nine points
    };
    Ref<World> world = MakeWorldWithGround();
    // One body takes all the attempts, so the count of 0 at the end covers every list.
    Ref<Body> body = world->CreateBody(Vector2{0.0f, 3.0f}, 0.0f, World::DynamicBody);
    for (size_t index = 0; index < polygons.size(); ++index)
    {
        SCOPED_TRACE(index);
        m_Log.Clear();
        Ref<Points> points = ScriptRuntime::New<Points>();
        for (const Vector2& point : polygons[index])
            points->Add(point);
        Ref<GamePhysics::PolygonShape> shape = ScriptRuntime::New<GamePhysics::PolygonShape>(points, 1.0f);
        EXPECT_TRUE(body->CreateFixture(shape).IsNull());
        EXPECT_EQ(CountErrors(), 1u) << m_Log.GetConsoleText().c_str();
    }
    EXPECT_EQ(body->get_FixtureList()->Count(), 0);
}

TEST_F(BodyTest, MassKeepsCentralInertiaWhenSetOnOffCentreBody)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, 0.0f});
    Ref<Body> body = MakeBox(*world, Vector2{0.0f, 0.0f}, Vector2{0.5f, 0.5f}, World::DynamicBody);
    // Box of side 1, density 1: mass 1, central inertia 1/6.
    body->set_LocalCenter(Vector2{2.0f, 0.0f});
    // Inertia is read about the body's origin: the central 1/6 plus mass x distance squared, 1 x
    // 2^2 = 4.
    EXPECT_FLOAT_EQ(body->get_Inertia(), 1.0f / 6.0f + 4.0f);

    body->set_Inertia(3.0f); // not above mass x |centre|^2 = 4: ignored
    EXPECT_FLOAT_EQ(body->get_Inertia(), 1.0f / 6.0f + 4.0f);
    body->set_Inertia(-1.0f);
    EXPECT_FLOAT_EQ(body->get_Inertia(), 1.0f / 6.0f + 4.0f);
    body->set_Inertia(5.0f); // central 1
    EXPECT_FLOAT_EQ(body->get_Inertia(), 5.0f);

    body->set_Mass(2.0f); // central 1 kept: 1 + 2 x 4
    EXPECT_FLOAT_EQ(body->get_Mass(), 2.0f);
    EXPECT_FLOAT_EQ(body->get_Inertia(), 9.0f);
    // The replaced mass keeps the central inertia of 1 as well: 1 + 1 x 2^2 = 5.
    body->set_Mass(0.0f); // becomes 1
    EXPECT_FLOAT_EQ(body->get_Mass(), 1.0f);
    EXPECT_FLOAT_EQ(body->get_Inertia(), 5.0f);

    // The component's order: inertia scaled with the old mass, then the mass.
    const float oldMass = body->get_Mass();
    // With the old mass 1 this sets 3 x 5 = 15, so the central part is 15 - 4 = 11, and mass 3
    // then gives 11 + 3 x 4 = 23. The other order would scale an inertia already rebuilt for the
    // new mass: 1 + 12 = 13, then 39.
    body->set_Inertia(3.0f / oldMass * body->get_Inertia());
    body->set_Mass(3.0f);
    EXPECT_FLOAT_EQ(body->get_Mass(), 3.0f);
    EXPECT_FLOAT_EQ(body->get_Inertia(), 15.0f - 4.0f + 12.0f);

    Ref<Body> ground = MakeBox(*world, Vector2{0.0f, -5.0f}, Vector2{1.0f, 1.0f}, World::StaticBody);
    // Finite values that are ignored, here and above, log nothing, unlike NaN and infinity; the
    // error count at the end checks that.
    ground->set_Mass(10.0f);
    ground->set_Inertia(10.0f);
    EXPECT_EQ(ground->get_Mass(), 0.0f) << "a static body keeps no mass";
    EXPECT_EQ(CountErrors(), 0u) << m_Log.GetConsoleText().c_str();
}

TEST_F(BodyTest, WrappersReadAsGoneWhenBodyIsDestroyed)
{
    Ref<World> world = MakeWorldWithGround();
    Ref<Body> a = MakeBall(*world, Vector2{0.0f, 3.0f});
    Ref<Body> b = MakeBall(*world, Vector2{2.0f, 3.0f});
    Ref<GamePhysics::Fixture> fixture = (*a->get_FixtureList())[0];
    Ref<GamePhysics::DistanceJoint> joint =
        ScriptRuntime::New<GamePhysics::DistanceJoint>(a, b, Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f}, false);
    world->AddJoint(joint);
    world->Step(1.0f / 60.0f);
    // Asserted first, since a joint that was never created would pass the check after Dispose for
    // the wrong reason.
    ASSERT_TRUE(joint->get_IsCreated());

    a->Dispose();
    EXPECT_TRUE(a->get_IsDisposed());
    EXPECT_TRUE(fixture->get_IsDisposed());
    EXPECT_FALSE(joint->get_IsCreated()) << "the destruction listener reports joints freed with the body";
    EXPECT_EQ(world->get_JointList()->Count(), 0);
    EXPECT_EQ(world->get_BodyList()->Count(), 2);
    // Calls that need the Box2D object raise, while get_IsDisposed and get_IsCreated above still
    // answer.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { a->get_Position(); }).className, "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { fixture->get_Friction(); }).className, "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { joint->GetReactionForce(60.0f); }).className,
              "NullReferenceException");
    a->Dispose(); // nothing
    world->Step(1.0f / 60.0f);
}

// A file-level counter because the handler is bound as a template argument, which leaves it no
// captures; the test that uses it resets it first.
int32_t s_EndContacts = 0;
void CountEnd(Ref<GamePhysics::Contact>)
{
    ++s_EndContacts;
}

TEST_F(BodyTest, WrappersReadAsGoneWithoutContactEndsWhenWorldIsDropped)
{
    Ref<World> world = MakeWorldWithGround();
    Ref<Body> ball = MakeBall(*world, Vector2{0.0f, 0.9f});
    Ref<GamePhysics::Fixture> fixture = (*ball->get_FixtureList())[0];
    // Gives the ball time to come down on the ground, since the check for contact ends says
    // something only if a contact is open.
    for (int32_t step = 0; step < 10; ++step)
        world->Step(1.0f / 60.0f);
    s_EndContacts = 0;
    // Subscribed after the steps and the reset, so only ends raised from here on, by Dispose, can
    // be counted.
    world->EndContact += System::Action<Ref<GamePhysics::Contact>>::Static<&CountEnd>();

    world->Dispose();
    EXPECT_TRUE(world->get_IsDisposed());
    EXPECT_TRUE(ball->get_IsDisposed());
    EXPECT_TRUE(fixture->get_IsDisposed());
    EXPECT_EQ(s_EndContacts, 0);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { ball->ApplyForce(Vector2{1.0f, 0.0f}); }).className,
              "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { world->get_BodyList(); }).className, "NullReferenceException");
    world->Step(1.0f / 60.0f); // nothing
}

TEST_F(BodyTest, BodiesAreClearedWhenLastWorldReferenceGoes)
{
    Ref<World> world = MakeWorldWithGround();
    Ref<Body> ball = MakeBall(*world, Vector2{0.0f, 3.0f});
    // The ball's reference is still held, so this also shows that a body wrapper does not keep its
    // world alive.
    world = Ref<World>();
    // The world's release may be queued rather than run at once; draining the queue makes the
    // teardown happen before the checks.
    ScriptRuntime::DrainDeferredReleases();
    EXPECT_TRUE(ball->get_IsDisposed());
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { ball->get_Position(); }).className, "NullReferenceException");
}
} // namespace GamePhysicsTests
