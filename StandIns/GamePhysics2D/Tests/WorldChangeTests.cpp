// Changes asked for while Box2D is locked (inside a contact callback) wait for the end of the step and
// are applied in request order; Box2D itself never sees them while locked (it would abort the process).
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include <vector>

namespace GamePhysicsTests
{
namespace
{
using WorldChangeTest = GamePhysicsFixture;

// What a BeginContact handler asked for and saw.
struct Requests
{
    Ref<World> world;
    Ref<Body> ball;
    Ref<Body> ground;
    // Kept so that the test can look at the body again after the step has applied the requests.
    Ref<Body> created;
    bool lockedInside = false;
    int32_t bodiesInside = 0;
    int32_t calls = 0;
};
// Points at a local of the running test. It has to be set before a step can raise AskForChanges,
// which reads it unchecked, and it is cleared before that local goes.
Requests* s_Requests = nullptr;

void AskForChanges(Ref<GamePhysics::Contact> contact)
{
    Requests& requests = *s_Requests;
    // The requests are made at the first contact alone; later calls are still counted, so the test
    // can tell whether there were any.
    if (requests.calls++ > 0)
        return;
    requests.lockedInside = requests.world->get_IsLocked();
    // Create a body, then move it: the move is queued behind the creation.
    requests.created = requests.world->CreateBody(Vector2{5.0f, 5.0f}, 0.0f, World::DynamicBody);
    requests.created->set_Position(Vector2{7.0f, 8.0f});
    requests.created->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(0.25f, 1.0f));
    // The three changes to the ball depend on request order: type, then pose, then taking it out
    // of the simulation. The test reads back all three after the step.
    requests.ball->set_BodyType(World::StaticBody);
    requests.ball->SetTransform(Vector2{-3.0f, 4.0f}, 0.5f);
    requests.ball->set_Enabled(false);
    requests.ground->Dispose();
    // Ground, ball and the new body make 3: a created body is listed at once, a disposed one stays
    // listed until its request runs.
    requests.bodiesInside = requests.world->get_BodyList()->Count();
    EXPECT_FALSE(requests.ground->get_IsDisposed()) << "destroyed while Box2D was locked";
    EXPECT_TRUE(contact->get_IsTouching());
}

void DropWorldInside(Ref<GamePhysics::Contact> contact)
{
    // The local reference keeps the world's wrapper alive while it is asked to drop itself.
    Ref<World> world = contact->get_FixtureA()->get_Body()->get_World();
    world->Dispose();
    EXPECT_FALSE(world->get_IsDisposed()) << "dropped while Box2D was stepping";
}

// Destroys both bodies of the contact that ends.
void DisposeBodiesOnEnd(Ref<GamePhysics::Contact> contact)
{
    // Both requests wait because the callback holds the lock, so the contact can still be asked
    // for its second fixture after the first body was disposed.
    contact->get_FixtureA()->get_Body()->Dispose();
    contact->get_FixtureB()->get_Body()->Dispose();
}

// Each of the two calls has to be refused with its own error, and neither may reach Box2D, which
// asserts when stepped while locked.
void StepInside(Ref<GamePhysics::Contact> contact)
{
    Ref<World> world = contact->get_FixtureA()->get_Body()->get_World();
    world->Step(0.1f);
    world->ProcessChanges();
}
} // namespace

TEST_F(WorldChangeTest, ChangesAskedInsideCallbackApplyAfterStepWhenBox2DIsLocked)
{
    Requests requests;
    s_Requests = &requests;
    requests.world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    requests.ground = MakeBox(*requests.world, Vector2{0.0f, 0.0f}, Vector2{10.0f, 0.5f}, World::StaticBody);
    // The ball starts a little above the ground, so the contact begins inside a later step and not
    // while the scene is set up.
    requests.ball = MakeBall(*requests.world, Vector2{0.0f, 1.2f});
    requests.world->BeginContact += System::Action<Ref<GamePhysics::Contact>>::Static<&AskForChanges>();

    // Stops after the step that made the first contact, so what is checked below is the state that
    // this step left. The bound of 60 keeps a missing contact from looping forever.
    for (int32_t step = 0; step < 60 && requests.calls == 0; ++step)
        requests.world->Step(1.0f / 60.0f);

    ASSERT_EQ(requests.calls, 1);
    EXPECT_TRUE(requests.lockedInside);
    EXPECT_EQ(requests.bodiesInside, 3) << "the new body is listed at once, in request order";
    EXPECT_FALSE(requests.world->get_IsLocked());
    EXPECT_TRUE(requests.ground->get_IsDisposed());
    EXPECT_EQ(requests.world->get_BodyList()->Count(), 2);
    // Ids are given in the order of the CreateBody calls: ground 0, ball 1, new body 2. Waiting in
    // the queue doesn't change that.
    EXPECT_EQ(requests.created->get_BodyId(), 2);
    const Vector2 createdAt = requests.created->get_Position();
    EXPECT_EQ(createdAt.x, 7.0f);
    EXPECT_EQ(createdAt.y, 8.0f);
    EXPECT_EQ(requests.created->get_FixtureList()->Count(), 1);
    EXPECT_EQ(requests.ball->get_BodyType(), World::StaticBody);
    // Read after the ball became static and left the simulation, so the pose has to survive both
    // changes.
    EXPECT_EQ(requests.ball->get_Position().x, -3.0f);
    EXPECT_EQ(requests.ball->get_Rotation(), 0.5f);
    EXPECT_FALSE(requests.ball->get_Enabled());
    EXPECT_EQ(CountErrors(), 0u) << m_Log.GetConsoleText().c_str();
    s_Requests = nullptr;
}

TEST_F(WorldChangeTest, StepAndProcessChangesAreRefusedWhenAskedInsideCallback)
{
    Ref<World> world = MakeWorldWithGround();
    MakeBall(*world, Vector2{0.0f, 1.2f});
    world->BeginContact += System::Action<Ref<GamePhysics::Contact>>::Static<&StepInside>();
    for (int32_t step = 0; step < 60; ++step)
        world->Step(1.0f / 60.0f);
    // One contact begins in these 60 steps, and StepInside makes two refused calls in it: 1 x 2 =
    // 2 errors.
    EXPECT_EQ(CountErrors(), 2u) << m_Log.GetConsoleText().c_str();
}

TEST_F(WorldChangeTest, JointWaitsForProcessChangesWhenAdded)
{
    Ref<World> world = MakeWorldWithGround();
    Ref<Body> a = MakeBall(*world, Vector2{0.0f, 3.0f});
    Ref<Body> b = MakeBall(*world, Vector2{2.0f, 3.0f});
    Ref<GamePhysics::RevoluteJoint> joint = ScriptRuntime::New<GamePhysics::RevoluteJoint>(
        a, b, Vector2{1.0f, 3.0f}, Vector2{1.0f, 3.0f}, true);
    world->AddJoint(joint);
    // The joint is already waiting, so the second call changes nothing and one joint is made
    // below.
    world->AddJoint(joint);
    EXPECT_FALSE(joint->get_IsCreated());
    EXPECT_EQ(world->get_JointList()->Count(), 0);
    world->ProcessChanges();
    EXPECT_TRUE(joint->get_IsCreated());
    EXPECT_EQ(world->get_JointList()->Count(), 1);
    // The waiting list was emptied by the first call, so this one finds nothing to add.
    world->ProcessChanges();
    EXPECT_EQ(world->get_JointList()->Count(), 1) << "added once";
}
TEST_F(WorldChangeTest, ProfilePartsFitTheWholeWhenStepped)
{
    Ref<World> world = MakeWorldWithGround();
    // Five columns and four rows, one unit apart: index 7 stands at x = 2, y = 2. Touching
    // neighbours give the step contacts to solve.
    for (int32_t index = 0; index < 20; ++index)
        MakeBall(*world, Vector2{static_cast<float>(index % 5), 1.0f + static_cast<float>(index / 5)});
    const GamePhysics::StepProfile before = world->get_LastStepProfile();
    EXPECT_EQ(before.updateTime, 0.0f);
    EXPECT_EQ(before.solveUpdateTime, 0.0f);
    world->Step(1.0f / 60.0f);
    const GamePhysics::StepProfile after = world->get_LastStepProfile();
    EXPECT_GT(after.updateTime, 0.0f);
    EXPECT_EQ(after.controllersUpdateTime, 0.0f);
    for (float part : {after.continuousPhysicsTime, after.addRemoveTime, after.newContactsTime,
                       after.contactsUpdateTime, after.solveUpdateTime})
    {
        EXPECT_GE(part, 0.0f);
        // Box2D measures in milliseconds and the whole is in seconds, so a part left unconverted
        // would be likely to exceed it.
        EXPECT_LE(part, after.updateTime);
    }
}
TEST_F(WorldChangeTest, WorldIsDroppedAfterStepWhenDisposedInsideCallback)
{
    Ref<World> world = MakeWorldWithGround();
    Ref<Body> ball = MakeBall(*world, Vector2{0.0f, 1.0f});
    world->BeginContact += System::Action<Ref<GamePhysics::Contact>>::Static<&DropWorldInside>();
    // There is a single step, so the contact has to begin in it; that is why the ball starts at
    // 1.0 and not at 1.2 as in the tests above.
    world->Step(1.0f / 60.0f);
    EXPECT_TRUE(world->get_IsDisposed());
    EXPECT_TRUE(ball->get_IsDisposed());
    world->Step(1.0f / 60.0f); // nothing
}
TEST_F(WorldChangeTest, ChangesAskedByContactEndsWaitWhenBodyChangeDropsContacts)
{
    struct Case
    {
        const char* name;
        // Each change makes Box2D end the contact within the call, outside any step, where Box2D's
        // own lock is not set.
        void (*change)(Body&);
    };
    const Case cases[] = {
        {"type", [](Body& ball) { ball.set_BodyType(World::StaticBody); }},
        {"disable", [](Body& ball) { ball.set_Enabled(false); }},
        {"destroy fixture", [](Body& ball) { ball.DestroyFixture((*ball.get_FixtureList())[0]); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<World> world = MakeWorldWithGround();
        Ref<Body> ball = MakeBall(*world, Vector2{0.0f, 1.0f});
        // Lets the ball touch the ground first: without a touching contact the change would end
        // none and the handler would not run.
        for (int32_t step = 0; step < 5; ++step)
            world->Step(1.0f / 60.0f);
        world->EndContact += System::Action<Ref<GamePhysics::Contact>>::Static<&DisposeBodiesOnEnd>();
        c.change(*ball); // Box2D drops the touching contact inside this call
        // The disposals waited for the callback and ran before the change returned, so no step is
        // needed in between.
        EXPECT_TRUE(ball->get_IsDisposed());
        EXPECT_EQ(world->get_BodyList()->Count(), 0);
        world->Step(1.0f / 60.0f);
    }
}
} // namespace GamePhysicsTests
