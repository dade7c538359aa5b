// The layer adds no physics of its own: the same bodies, forces and impulses give bit-identical poses in
// a raw Box2D world, and a rebuilt world repeats a run exactly.
#include "Runtime/Jobs/JobSystem.h"
#include "StandIns/GamePhysics2D/StepSettings.h"
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace GamePhysicsTests
{
namespace
{
using ParityTest = GamePhysicsFixture;
using Points = System::Collections::Generic::List<Vector2>;

// Four rows of six, not counting the ground, so the lists of bodies hold 25; 150 steps of 1/50 s
// make 3 seconds.
constexpr int32_t kBodies = 24;
constexpr int32_t kSteps = 150;
constexpr float kDt = 1.0f / 50.0f;

// A pile of balls and tilted boxes over a ground box; odd ones get forces, every fifth an impulse.
struct Placement
{
    b2Vec2 position;
    float angle;
    bool ball;
};

Placement PlacementOf(int32_t index)
{
    // Index 7 is column 1 of row 1: x = 1 x 1.1 - 3 = -1.9, y = 2 + 1 x 1.3 = 3.3, angle 0.7, and
    // a box, being odd.
    const float x = static_cast<float>(index % 6) * 1.1f - 3.0f;
    const float y = 2.0f + static_cast<float>(index / 6) * 1.3f;
    return Placement{b2Vec2(x, y), 0.1f * static_cast<float>(index), index % 2 == 0};
}

std::vector<b2Vec2> BoxPoints(float halfWidth, float halfHeight)
{
    // Counter-clockwise from the lower left. Both scenes take their corners from here, so Box2D
    // computes hull and mass from the same floats in the same order.
    return {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
}

b2Vec2 ForceOf(int32_t index, int32_t step)
{
    // x stays within -2 to 2 and depends only on the index and the step, so both drivers get the
    // same force: index 3 at step 4 gives 25 % 5 = 0, hence -2.
    return b2Vec2(static_cast<float>((index * 7 + step) % 5) - 2.0f, 3.0f);
}

Ref<Points> PointsOf(const std::vector<b2Vec2>& points)
{
    // A new list on each call: a polygon shape keeps the list it is given, so a shared one would
    // tie the boxes together.
    Ref<Points> list = ScriptRuntime::New<Points>();
    for (const b2Vec2& point : points)
        list->Add(Vector2{point.x, point.y});
    return list;
}

// The scene through the layer; returns the bodies in creation order (ground first).
std::vector<Ref<Body>> BuildLayerScene(World& world)
{
    // The creation order must match the raw scene's, as Box2D's solver results depend on the order
    // of bodies and contacts.
    std::vector<Ref<Body>> bodies;
    Ref<Body> ground = world.CreateBody(Vector2{0.0f, 0.0f}, 0.0f, World::StaticBody);
    ground->CreateFixture(ScriptRuntime::New<GamePhysics::PolygonShape>(PointsOf(BoxPoints(10.0f, 0.5f)), 1.0f));
    bodies.push_back(ground);
    for (int32_t index = 0; index < kBodies; ++index)
    {
        const Placement placement = PlacementOf(index);
        Ref<Body> body = world.CreateBody(Vector2{placement.position.x, placement.position.y}, placement.angle,
                                          World::DynamicBody);
        if (placement.ball)
            body->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(0.45f, 1.0f));
        else
            body->CreateFixture(
                ScriptRuntime::New<GamePhysics::PolygonShape>(PointsOf(BoxPoints(0.5f, 0.3f)), 2.0f));
        bodies.push_back(body);
    }
    return bodies;
}

void DriveLayer(std::vector<Ref<Body>>& bodies, int32_t step)
{
    // The body for an index sits at index + 1, after the ground. At step 2 index 3 gets all three:
    // the force (odd), the impulse (3 + 2 = 5) and the torque (a multiple of 3).
    for (int32_t index = 0; index < kBodies; ++index)
    {
        Body& body = *bodies[static_cast<size_t>(index) + 1];
        const b2Vec2 force = ForceOf(index, step);
        if (index % 2 == 1)
            body.ApplyForce(Vector2{force.x, force.y});
        if ((index + step) % 5 == 0)
            body.ApplyLinearImpulse(Vector2{0.1f, 0.2f});
        if (index % 3 == 0)
            body.ApplyTorque(0.5f);
    }
}

std::vector<b2Body*> BuildRawScene(b2World& world)
{
    std::vector<b2Body*> bodies;
    b2BodyDef groundDefinition;
    b2Body* ground = world.CreateBody(&groundDefinition);
    const std::vector<b2Vec2> groundPoints = BoxPoints(10.0f, 0.5f);
    b2PolygonShape groundShape;
    groundShape.Set(groundPoints.data(), 4);
    ground->CreateFixture(&groundShape, 1.0f);
    bodies.push_back(ground);
    for (int32_t index = 0; index < kBodies; ++index)
    {
        const Placement placement = PlacementOf(index);
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = placement.position;
        definition.angle = placement.angle;
        b2Body* body = world.CreateBody(&definition);
        if (placement.ball)
        {
            // Box2D clones the shape in CreateFixture, so these locals may go out of scope.
            b2CircleShape circle;
            circle.m_radius = 0.45f;
            body->CreateFixture(&circle, 1.0f);
        }
        else
        {
            const std::vector<b2Vec2> points = BoxPoints(0.5f, 0.3f);
            b2PolygonShape box;
            box.Set(points.data(), 4);
            body->CreateFixture(&box, 2.0f);
        }
        bodies.push_back(body);
    }
    return bodies;
}

void DriveRaw(std::vector<b2Body*>& bodies, int32_t step)
{
    for (int32_t index = 0; index < kBodies; ++index)
    {
        b2Body& body = *bodies[static_cast<size_t>(index) + 1];
        // The point and the order of calls must match what the layer does: another point of
        // application can change the torque, if only in the last bits. The true wakes a sleeping
        // body, which would otherwise ignore the push.
        if (index % 2 == 1)
            body.ApplyForce(ForceOf(index, step), body.GetPosition(), true);
        if ((index + step) % 5 == 0)
            body.ApplyLinearImpulse(b2Vec2(0.1f, 0.2f), body.GetPosition(), true);
        if (index % 3 == 0)
            body.ApplyTorque(0.5f, true);
    }
}

template <class T> void Mix(uint64_t& hash, const T& value)
{
    unsigned char bytes[sizeof(T)];
    // Hashes the bit pattern, so 0.0 and -0.0 count as different. T must have no padding, whose
    // bytes are unspecified.
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
}

// FNV-1a over every body's position, angle and velocities, in list order.
uint64_t HashLayerRun()
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    std::vector<Ref<Body>> bodies = BuildLayerScene(*world);
    for (int32_t step = 0; step < kSteps; ++step)
    {
        DriveLayer(bodies, step);
        world->Step(kDt);
    }
    uint64_t hash = 14695981039346656037ull;
    Ref<System::Collections::Generic::List<Body>> list = world->get_BodyList();
    for (int32_t index = 0; index < list->Count(); ++index)
    {
        Body& body = *(*list)[index];
        Mix(hash, body.get_Position());
        Mix(hash, body.get_Rotation());
        Mix(hash, body.get_LinearVelocity());
        Mix(hash, body.get_AngularVelocity());
    }
    // Only after the hash is done: body wrappers raise once their world is disposed.
    world->Dispose();
    return hash;
}
} // namespace

TEST_F(ParityTest, PosesAreBitIdenticalToRawBox2DWhenDrivenAlike)
{
    Ref<World> world = ScriptRuntime::New<World>(Vector2{0.0f, -10.0f});
    std::vector<Ref<Body>> layerBodies = BuildLayerScene(*world);
    b2World raw(b2Vec2(0.0f, -10.0f));
    GamePhysics::ApplyStepSettings(raw);
    std::vector<b2Body*> rawBodies = BuildRawScene(raw);

    for (int32_t step = 0; step < kSteps; ++step)
    {
        DriveLayer(layerBodies, step);
        world->Step(kDt);
        DriveRaw(rawBodies, step);
        raw.Step(kDt, GamePhysics::kVelocityIterations, GamePhysics::kPositionIterations);
    }
    // Guards against a hollow pass in which both worlds stood still: every body but the ground
    // must have left its starting height. The index - 1 below undoes the ground's place at the
    // front.
    int32_t moved = 0;
    for (size_t index = 0; index < rawBodies.size(); ++index)
    {
        SCOPED_TRACE(index);
        const Vector2 position = layerBodies[index]->get_Position();
        const float angle = layerBodies[index]->get_Rotation();
        const b2Vec2 rawPosition = rawBodies[index]->GetPosition();
        const float rawAngle = rawBodies[index]->GetAngle();
        // Compares bits, since == takes 0.0 and -0.0 as equal and a NaN as unequal to itself.
        EXPECT_EQ(std::memcmp(&position.x, &rawPosition.x, sizeof(float)), 0) << position.x << " " << rawPosition.x;
        EXPECT_EQ(std::memcmp(&position.y, &rawPosition.y, sizeof(float)), 0) << position.y << " " << rawPosition.y;
        EXPECT_EQ(std::memcmp(&angle, &rawAngle, sizeof(float)), 0) << angle << " " << rawAngle;
        moved += index > 0 && rawPosition.y != PlacementOf(static_cast<int32_t>(index) - 1).position.y ? 1 : 0;
    }
    EXPECT_EQ(moved, kBodies);
    EXPECT_GT(raw.GetContactCount(), 0) << "the pile must have touched";
}

TEST_F(ParityTest, StateHashRepeatsWhenWorldIsRebuilt)
{
    // The first world is disposed before the second is built, so state carried over between worlds
    // would show as a different hash.
    const uint64_t first = HashLayerRun();
    const uint64_t second = HashLayerRun();
    EXPECT_EQ(first, second);
}
// Nothing on the simulation path uses the job queue; this guards the outcome against a later change
// that would (a parallel step or job), whatever the worker count.
TEST_F(ParityTest, StateHashIsTheSameWhenJobWorkersDiffer)
{
    // The baseline needs a run without a queue, so the test stops if one already exists.
    ASSERT_EQ(GetJobQueue(), nullptr);
    const uint64_t withoutQueue = HashLayerRun();
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue("Job", "Worker", workers);
        const uint64_t withQueue = HashLayerRun();
        // Taken down in each pass, so the next CreateJobQueue starts from none and no queue
        // outlives the test.
        DestroyJobQueue();
        EXPECT_EQ(withQueue, withoutQueue);
    }
}
} // namespace GamePhysicsTests
