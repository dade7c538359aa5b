// The world's record of moved bodies (World.MovedBodies), which the pose write-back copies: after every
// step it lists exactly the bodies whose pose changed, in body order, whatever woke them (a call, a
// contact, a joint, Box2D's islands); a body asleep or at rest is not looked at; a destroyed body leaves it.
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include <bit>
#include <functional>
#include <string>
#include <vector>

namespace GamePhysicsTests
{
namespace
{
using MovedBodiesTest = GamePhysicsFixture;
constexpr float kStep = 1.0f / 60.0f;

struct Pose
{
    Vector2 position;
    float angle;
};

bool SamePose(const Pose& a, const Pose& b)
{
    return std::bit_cast<uint32_t>(a.position.x) == std::bit_cast<uint32_t>(b.position.x) &&
           std::bit_cast<uint32_t>(a.position.y) == std::bit_cast<uint32_t>(b.position.y) &&
           std::bit_cast<uint32_t>(a.angle) == std::bit_cast<uint32_t>(b.angle);
}

// Every body's pose, in the world's body order.
std::vector<Pose> Poses(World& world)
{
    std::vector<Pose> poses;
    auto bodies = world.get_BodyList();
    for (int32_t i = 0; i < bodies->Count(); ++i)
        poses.push_back(Pose{(*bodies)[i]->get_Position(), (*bodies)[i]->get_Rotation()});
    return poses;
}

// The ids of the bodies the last step listed as moved (destroyed ones left out).
std::vector<int32_t> MovedIds(World& world)
{
    std::vector<int32_t> ids;
    for (Body* body : world.MovedBodies())
        if (body != nullptr)
            ids.push_back(body->get_BodyId());
    return ids;
}

// Steps once and answers the ids of the bodies whose pose changed over the step, found by comparing
// every body's pose before and after (changes made before the step count: they are the step's to copy).
std::vector<int32_t> StepAndCompare(World& world, const std::vector<Pose>& before)
{
    world.Step(kStep);
    const std::vector<Pose> after = Poses(world);
    std::vector<int32_t> changed;
    auto bodies = world.get_BodyList();
    for (int32_t i = 0; i < bodies->Count(); ++i)
        if (!SamePose(before[i], after[i]))
            changed.push_back((*bodies)[i]->get_BodyId());
    return changed;
}

void DisposeTheDynamicOne(Ref<GamePhysics::Contact> contact)
{
    Ref<Body> a = contact->get_FixtureA()->get_Body();
    Ref<Body> b = contact->get_FixtureB()->get_Body();
    (a->get_BodyType() == World::DynamicBody ? a : b)->Dispose();
}
} // namespace

// A table of scenes, each changed between steps in one way; after every step the listed bodies are the
// ones whose pose changed, none missing and none extra.
TEST_F(MovedBodiesTest, MovedBodiesAreExactlyThoseWhosePoseChangedWhenTheWorldSteps)
{
    struct Case
    {
        const char* name;
        // Builds the scene in the world; answers the change made after it has settled for a while.
        std::function<std::function<void()>(World& world)> build;
    };
    const Case cases[] = {
        {"a ball falls onto boxes put to sleep: the contact wakes them",
         [](World& world) {
             std::vector<Ref<Body>> boxes;
             for (int i = 0; i < 3; ++i)
                 boxes.push_back(MakeBox(world, Vector2{0.0f, 1.0f + 1.0f * i}, Vector2{0.5f, 0.5f}, World::DynamicBody));
             Ref<Body> ball = MakeBall(world, Vector2{0.3f, 30.0f});
             ball->set_Awake(false); // held up there until the change
             return std::function<void()>([ball] { ball->set_Awake(true); });
         }},
        {"a jointed pair asleep: waking one, Box2D wakes the other through the joint",
         [](World& world) {
             Ref<Body> a = MakeBall(world, Vector2{-3.0f, 5.0f});
             Ref<Body> b = MakeBall(world, Vector2{-2.0f, 5.0f});
             world.AddJoint(ScriptRuntime::New<GamePhysics::RevoluteJoint>(a, b, Vector2{-2.5f, 5.0f},
                                                                            Vector2{-2.5f, 5.0f}, true));
             world.ProcessChanges();
             a->set_Awake(false);
             b->set_Awake(false);
             return std::function<void()>([a] { a->set_Awake(true); });
         }},
        {"a chain of three asleep: waking one end, Box2D wakes the far end through the middle one",
         [](World& world) {
             // The middle one is found from the end woken, the far end only from the middle one.
             std::vector<Ref<Body>> links;
             for (int i = 0; i < 3; ++i)
                 links.push_back(MakeBall(world, Vector2{-7.0f + 1.0f * i, 8.0f}));
             for (int i = 0; i < 2; ++i)
                 world.AddJoint(ScriptRuntime::New<GamePhysics::RevoluteJoint>(
                     links[i], links[i + 1], Vector2{-6.5f + 1.0f * i, 8.0f}, Vector2{-6.5f + 1.0f * i, 8.0f}, true));
             world.ProcessChanges();
             for (const Ref<Body>& link : links)
                 link->set_Awake(false);
             return std::function<void()>([end = links.front()] { end->set_Awake(true); });
         }},
        {"a stack asleep: a push on the top box wakes the boxes below through their contacts",
         [](World& world) {
             std::vector<Ref<Body>> boxes;
             for (int i = 0; i < 4; ++i)
                 boxes.push_back(MakeBox(world, Vector2{4.0f, 1.0f + 1.0f * i}, Vector2{0.5f, 0.5f}, World::DynamicBody));
             return std::function<void()>([top = boxes.back()] { top->ApplyLinearImpulse(Vector2{0.0f, -20.0f}); });
         }},
        {"a box made dynamic after its creation, asleep under another: the push on the top one wakes it",
         [](World& world) {
             // The only body Box2D may move that is not listed when the push comes: the walk for the bodies
             // Box2D woke must count it, made movable by its type change.
             Ref<Body> bottom = MakeBox(world, Vector2{-5.0f, 1.0f}, Vector2{0.5f, 0.5f}, World::StaticBody);
             bottom->set_BodyType(World::DynamicBody);
             Ref<Body> top = MakeBox(world, Vector2{-5.0f, 2.0f}, Vector2{0.5f, 0.5f}, World::DynamicBody);
             return std::function<void()>([top] { top->ApplyLinearImpulse(Vector2{0.0f, -20.0f}); });
         }},
        {"bodies moved by calls: a static box, a kinematic one with a velocity, one put somewhere else",
         [](World& world) {
             Ref<Body> wall = MakeBox(world, Vector2{8.0f, 3.0f}, Vector2{0.2f, 2.0f}, World::StaticBody);
             Ref<Body> lift = MakeBox(world, Vector2{-8.0f, 3.0f}, Vector2{1.0f, 0.2f}, World::KinematicBody);
             Ref<Body> sleeper = MakeBall(world, Vector2{6.0f, 4.0f});
             sleeper->set_Awake(false);
             return std::function<void()>([wall, lift, sleeper] {
                 wall->set_Position(Vector2{8.5f, 3.0f});
                 lift->set_LinearVelocity(Vector2{0.0f, 1.0f});
                 sleeper->SetTransform(Vector2{6.0f, 5.0f}, 0.5f); // stays asleep, yet moved
             });
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<World> world = MakeWorldWithGround();
        const std::function<void()> change = c.build(*world);
        world->Step(kStep);
        EXPECT_EQ(MovedIds(*world).size(), static_cast<size_t>(world->get_BodyList()->Count()))
            << "a new body's pose is listed once, whether it moved or not";
        for (int step = 1; step < 240; ++step)
        {
            SCOPED_TRACE("step " + std::to_string(step));
            const std::vector<Pose> before = Poses(*world);
            if (step == 120)
                change();
            const std::vector<int32_t> changed = StepAndCompare(*world, before);
            ASSERT_EQ(MovedIds(*world), changed);
        }
        EXPECT_EQ(CountErrors(), 0u);
    }
}

// Bodies that sleep or rest are not looked at: a row of boxes falls asleep on the ground; the steps after
// look at none and list none, until one is woken, which is looked at until it sleeps again.
TEST_F(MovedBodiesTest, AsleepBodiesAreNotVisitedAndWokenOnesResumeWhenTheWorldSteps)
{
    Ref<World> world = MakeWorldWithGround();
    std::vector<Ref<Body>> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.push_back(MakeBox(*world, Vector2{-9.0f + 2.0f * i, 1.0f}, Vector2{0.5f, 0.5f}, World::DynamicBody));
    world->Step(kStep);
    EXPECT_EQ(world->BodiesVisitedLastStep(), 11) << "each new body is looked at once, the ground too";
    int32_t steps = 0;
    while (world->BodiesVisitedLastStep() > 0 && steps < 600)
    {
        world->Step(kStep);
        ++steps;
    }
    ASSERT_LT(steps, 600) << "the boxes never fell asleep";
    for (const Ref<Body>& box : boxes)
        EXPECT_FALSE(box->get_Awake());
    world->Step(kStep);
    EXPECT_EQ(world->BodiesVisitedLastStep(), 0);
    EXPECT_TRUE(world->MovedBodies().empty());

    boxes[3]->ApplyLinearImpulse(Vector2{0.0f, 5.0f});
    world->Step(kStep);
    EXPECT_EQ(world->BodiesVisitedLastStep(), 1);
    EXPECT_EQ(MovedIds(*world), std::vector<int32_t>{boxes[3]->get_BodyId()});
    while (boxes[3]->get_Awake() && steps < 1200)
    {
        world->Step(kStep);
        ++steps;
        EXPECT_LE(world->BodiesVisitedLastStep(), 1) << "its neighbours are too far to be touched";
    }
    world->Step(kStep);
    EXPECT_EQ(world->BodiesVisitedLastStep(), 0) << "asleep again";
}

// Bodies woken out of body order (last to first) are listed in body order at that step and the steps
// after, and the bodies that may move keep their places when they are put back in that order: one
// destroyed afterwards, and one put to sleep, leave the list without taking another with them.
TEST_F(MovedBodiesTest, BodiesWokenOutOfOrderAreListedInBodyOrderAndLeaveWhenTheyGo)
{
    Ref<World> world = MakeWorldWithGround();
    std::vector<Ref<Body>> balls;
    for (int i = 0; i < 6; ++i)
        balls.push_back(MakeBall(*world, Vector2{-10.0f + 4.0f * i, 20.0f}));
    world->Step(kStep);
    for (const Ref<Body>& ball : balls)
        ball->set_Awake(false);
    world->Step(kStep); // looked at once more
    world->Step(kStep);
    ASSERT_EQ(world->BodiesVisitedLastStep(), 0);
    const auto ids = [&balls](std::initializer_list<int> at) {
        std::vector<int32_t> result;
        for (int i : at)
            result.push_back(balls[i]->get_BodyId());
        return result;
    };

    for (int i = 5; i >= 0; --i)
        balls[i]->set_Awake(true);
    world->Step(kStep);
    EXPECT_EQ(MovedIds(*world), ids({0, 1, 2, 3, 4, 5}));
    world->Step(kStep);
    EXPECT_EQ(MovedIds(*world), ids({0, 1, 2, 3, 4, 5}));
    balls[2]->Dispose();
    balls[4]->set_Awake(false);
    world->Step(kStep);
    EXPECT_EQ(world->BodiesVisitedLastStep(), 5) << "the one put to sleep is looked at once more";
    EXPECT_EQ(MovedIds(*world), ids({0, 1, 3, 5}));
    balls[0]->Dispose();
    world->Step(kStep);
    EXPECT_EQ(world->BodiesVisitedLastStep(), 3);
    EXPECT_EQ(MovedIds(*world), ids({1, 3, 5}));
    EXPECT_EQ(CountErrors(), 0u);
}

// A body destroyed after the step reads as null in the moved list, and no later step looks at it; a
// body destroyed inside a step's callback never reaches the list.
TEST_F(MovedBodiesTest, DestroyedBodiesLeaveTheListWhenTheyGo)
{
    Ref<World> world = MakeWorldWithGround();
    Ref<Body> first = MakeBall(*world, Vector2{-2.0f, 5.0f});
    Ref<Body> second = MakeBall(*world, Vector2{2.0f, 5.0f});
    world->Step(kStep);
    world->Step(kStep);
    ASSERT_EQ(MovedIds(*world), (std::vector<int32_t>{first->get_BodyId(), second->get_BodyId()}));
    first->Dispose();
    ASSERT_EQ(world->MovedBodies().size(), 2u);
    EXPECT_EQ(world->MovedBodies()[0], nullptr);
    EXPECT_EQ(world->MovedBodies()[1], second.Get());
    world->Step(kStep);
    EXPECT_EQ(world->BodiesVisitedLastStep(), 1);
    EXPECT_EQ(MovedIds(*world), std::vector<int32_t>{second->get_BodyId()});

    // Destroyed when it lands, inside the step.
    world->BeginContact += System::Action<Ref<GamePhysics::Contact>>::Static<&DisposeTheDynamicOne>();
    for (int step = 0; step < 120 && !second->get_IsDisposed(); ++step)
        world->Step(kStep);
    ASSERT_TRUE(second->get_IsDisposed());
    EXPECT_TRUE(MovedIds(*world).empty());
    world->Step(kStep);
    EXPECT_EQ(world->BodiesVisitedLastStep(), 0);
    EXPECT_EQ(CountErrors(), 0u);
}
} // namespace GamePhysicsTests
