// One fixed step of 200 unit boxes piled on a ground box through the 3D physics manager (moved
// transforms pushed, the kit step waited for, poses written back to the transforms, reports processed)
// against the same pile in a plain Bullet btDiscreteDynamicsWorld stepped directly with the same time.
// `--report-heights` prints both piles' tops as they settle.
// Goal: the engine's step within 1.5x of the plain world's. Both piles settle for 50 steps first (not
// timed) and are checked to have stayed on their ground; every iteration then times one more step.
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Physics3DStepBench
{
constexpr int kBoxCount = 200;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 50;

// Ten columns, two rows deep, ten high, each layer shifted a little.
Vector3f BoxPosition(int i)
{
    const int layer = i / 20;
    return Vector3f(static_cast<float>(i % 10) * 1.1f + 0.02f * static_cast<float>(layer),
                    0.5f + static_cast<float>(layer) * 1.02f, static_cast<float>((i / 10) % 2) * 1.1f);
}

struct EnginePile
{
    PhysicsManager* manager = nullptr;
    std::vector<Rigidbody*> bodies;

    void Create()
    {
        RegisterPhysicsStatics();
        RunStartup(StartupStage::ObjectModel, StartupOptions());
        // Colliders follow their bodies through messages ("ForceRecreateCollider").
        GetMessageHandler().ResolveCallbacks();
        manager = Object::Produce<PhysicsManager>();
        manager->Reset();
        SetManagerInContext(kPhysicsManagerSlot, manager);
        const char* const components[] = {"Transform", nullptr};
        GameObject& ground = CreateGameObjectWithComponents("Ground", true, 0, components);
        ground.QueryTransform()->SetPosition(Vector3f(5.0f, -0.5f, 0.5f));
        static_cast<BoxCollider*>(AddComponent(ground, BoxCollider::GetTypeStatic()))->SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        for (int i = 0; i < kBoxCount; ++i)
        {
            GameObject& box = CreateGameObjectWithComponents("Box", true, 0, components);
            box.QueryTransform()->SetPosition(BoxPosition(i));
            AddComponent(box, BoxCollider::GetTypeStatic());
            bodies.push_back(static_cast<Rigidbody*>(AddComponent(box, Rigidbody::GetTypeStatic())));
        }
        for (int step = 0; step < kSettleSteps; ++step)
            Step();
    }
    void Step() { manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), kStep); }
    float TopHeight() const
    {
        float highest = -1e9f;
        for (const Rigidbody* body : bodies)
            highest = std::max(highest, body->GetPosition().y);
        return highest;
    }
};

struct BulletPile
{
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btBoxShape> groundShape;
    std::unique_ptr<btBoxShape> boxShape;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    void Create()
    {
        configuration = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get());
        world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world->getSolverInfo().m_numIterations = 6;
        groundShape = std::make_unique<btBoxShape>(btVector3(20.0f, 0.5f, 20.0f));
        groundShape->setMargin(0.0f);
        boxShape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        boxShape->setMargin(0.0f);
        Add(*groundShape, btVector3(5.0f, -0.5f, 0.5f), 0.0f);
        for (int i = 0; i < kBoxCount; ++i)
        {
            const Vector3f p = BoxPosition(i);
            Add(*boxShape, btVector3(p.x, p.y, p.z), 1.0f);
        }
        for (int step = 0; step < kSettleSteps; ++step)
            Step();
    }
    void Add(btBoxShape& shape, const btVector3& position, float mass)
    {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (mass > 0.0f)
            shape.calculateLocalInertia(mass, inertia);
        states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), position)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), &shape, inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // As the engine's bodies: awake for good, its default material and angular damping.
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        bodies.back()->setFriction(0.6f);
        bodies.back()->setRestitution(0.0f);
        bodies.back()->setDamping(0.0f, mass > 0.0f ? 0.05f : 0.0f);
        world->addRigidBody(bodies.back().get());
    }
    void Step() { world->stepSimulation(kStep, 0); }
    float HighestBox() const
    {
        float highest = -1e9f;
        for (size_t i = 1; i < bodies.size(); ++i)
            highest = std::max(highest, bodies[i]->getWorldTransform().getOrigin().y());
        return highest;
    }
};

EnginePile& Engine()
{
    static EnginePile* const s_Pile = [] {
        EnginePile* pile = new EnginePile();
        pile->Create();
        return pile;
    }();
    return *s_Pile;
}

BulletPile& Bullet()
{
    static BulletPile* const s_Pile = [] {
        BulletPile* pile = new BulletPile();
        pile->Create();
        return pile;
    }();
    return *s_Pile;
}

void BM_EnginePhysicsStep(benchmark::State& state)
{
    EnginePile& pile = Engine();
    for (auto _ : state)
        pile.Step();
    // The highest box stays on the ground, whether or not the pile still stands.
    CheckResult(pile.TopHeight() > 0.4f, "the engine's pile fell through its ground");
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(BM_EnginePhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_RawBulletStepPeer(benchmark::State& state)
{
    BulletPile& pile = Bullet();
    for (auto _ : state)
        pile.Step();
    CheckResult(pile.HighestBox() > 0.4f, "the plain world's pile fell through its ground");
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(BM_RawBulletStepPeer)->Unit(benchmark::kMicrosecond);
} // namespace Physics3DStepBench

int main(int argc, char** argv)
{
    // The tops of both piles after the settling steps and every 200 steps after, five times.
    if (argc == 2 && std::strcmp(argv[1], "--report-heights") == 0)
    {
        for (int round = 0; round < 5; ++round)
        {
            std::fprintf(stderr, "engine top %f, plain world top %f\n", Physics3DStepBench::Engine().TopHeight(),
                         Physics3DStepBench::Bullet().HighestBox());
            for (int step = 0; step < 200; ++step)
            {
                Physics3DStepBench::Engine().Step();
                Physics3DStepBench::Bullet().Step();
            }
        }
        return 0;
    }
    Physics3DStepBench::Engine();
    Physics3DStepBench::Bullet();
    return RunBenchmarksOrGoals(argc, argv, {{"BM_EnginePhysicsStep", "BM_RawBulletStepPeer", 1.5}});
}
