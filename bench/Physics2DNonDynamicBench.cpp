// 100 kinematic triggers sweeping to and fro over 1,000 static boxes: one Simulate of a 2D physics
// scene, where the scene finds the touching pairs of the two non-dynamic bodies itself after the world
// step (the subject), against the same scene with the movers dynamic (gravity 0), where Box2D makes
// the contacts (the peer). Both sides run through the manager, the contact reports and their trigger
// callbacks (no receivers), each in a physics scene of its own. Goal: the subject within 1.5x of the
// peer. No job queue runs.
// `--check-goals` times both sides interleaved (medians of 7) and exits 1 when the goal is missed;
// both that and the benchmark run first check that the two sides report the same touching pairs
// (Box2D's a step later: it tests a step's contacts at the poses before that step).
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/Physics2DBenchWorld.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Physics2DNonDynamicBench
{
constexpr int kColumns = 50;
constexpr int kRows = 20;
constexpr int kStaticCount = kColumns * kRows;
constexpr int kMoversPerRow = 5;
constexpr int kMoverCount = kMoversPerRow * kRows;
constexpr float kSpacing = 2.0f;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 7.0f;
constexpr float kLeft = -1.0f;
constexpr float kRight = kSpacing * (kColumns - 1) + 1.0f;

// A unit box of the benchmark's own, moved by the shape transform.
class SweepBoxCollider2D final : public Collider2D
{
    QUARN_DECLARE_OBJECT(SweepBoxCollider2D, Collider2D)
public:
    SweepBoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    CompositeMode2D GetCompositeMode() const override { return CompositeMode2D::None; }
    bool BuildShapes(ShapeList& shapes, const Matrix4x4f& transform) override
    {
        b2PolygonShape* shape = NewShape<b2PolygonShape>();
        shape->SetAsBox(0.5f, 0.5f, b2Vec2(transform.Get(0, 3), transform.Get(1, 3)), 0.0f);
        shapes.push_back(shape);
        return true;
    }

protected:
    ~SweepBoxCollider2D() override = default;
};

QUARN_IMPLEMENT_OBJECT(SweepBoxCollider2D, 930502, "", TypeFlags::None)

GameObject& MakeObject(float x, float y, Transform* parent)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents("sweep", true, 0, components);
    Transform& transform = *gameObject.QueryTransform();
    transform.SetPosition(Vector3f(x, y, 0.0f));
    if (parent != nullptr)
        transform.SetParent(parent);
    return gameObject;
}

// One side: the static boxes and the movers under one root, in a scene with a 2D physics scene of its own.
struct Side
{
    PhysicsManager2D* manager = nullptr;
    PhysicsScene2D* physics = nullptr;
    std::vector<Rigidbody2D*> movers;
    int64_t frames = 0;

    void Create(PhysicsManager2D& owner, int32_t sceneHandle, RigidbodyType2D moverType)
    {
        manager = &owner;
        const int32_t physicsHandle = manager->CreatePhysicsScene();
        physics = manager->GetPhysicsSceneFromHandle(physicsHandle);
        QuarnScene* scene = QuarnScene::Create(sceneHandle, kMemDefault, "Assets/Sweep.quarn", -1);
        scene->SetPhysicsScene2D(physicsHandle);
        GameObject& root = MakeObject(0.0f, 0.0f, nullptr);
        root.SetActive(false);
        Transform& rootTransform = *root.QueryTransform();
        QuarnScene::RemoveRootTransform(rootTransform);
        QuarnScene::AddRootTransform(*scene, rootTransform);
        for (int i = 0; i < kStaticCount; ++i)
        {
            GameObject& box = MakeObject(kSpacing * (i % kColumns), kSpacing * (i / kColumns), &rootTransform);
            AddComponent(box, SweepBoxCollider2D::GetTypeStatic());
        }
        for (int i = 0; i < kMoverCount; ++i)
        {
            const float x = kSpacing * kColumns / kMoversPerRow * (i % kMoversPerRow) + 0.5f;
            GameObject& mover = MakeObject(x, kSpacing * (i / kMoversPerRow), &rootTransform);
            Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(mover, Rigidbody2D::GetTypeStatic()));
            body.SetBodyType(moverType);
            body.SetGravityScale(0.0f);
            static_cast<Collider2D*>(AddComponent(mover, SweepBoxCollider2D::GetTypeStatic()))->SetIsTrigger(true);
            movers.push_back(&body);
        }
        root.SetActive(true);
        for (Rigidbody2D* body : movers)
            body->SetVelocity(Vector2f(kSpeed, 0.0f));
    }

    // One step; a mover past either end turns back.
    __attribute__((noinline)) void Frame()
    {
        manager->Simulate(physics, kStep);
        for (Rigidbody2D* body : movers)
        {
            const float x = body->GetBody()->GetPosition().x;
            const float velocity = body->GetBody()->GetLinearVelocity().x;
            if ((x > kRight && velocity > 0.0f) || (x < kLeft && velocity < 0.0f))
                body->SetVelocity(Vector2f(-velocity, 0.0f));
        }
        ++frames;
    }

    size_t TouchingPairs() const { return physics->GetContacts()->GetRecordCount(); }
};

struct Sweep
{
    Side subject;
    Side peer;

    void Create()
    {
        StartupOptions options;
        options.registerExtraClasses = [] { SweepBoxCollider2D::RegisterClass("Physics2D"); };
        RunStartup(StartupStage::ObjectModel, options);
        GetMessageHandler().ResolveCallbacks();
        StartPhysics2DForBench(0.0f, kStep);
        subject.Create(*GetPhysicsManager2D(), -2001, RigidbodyType2D::Kinematic);
        peer.Create(*GetPhysicsManager2D(), -2002, RigidbodyType2D::Dynamic);
    }
};

Sweep& GetSweep()
{
    static Sweep* const s_Sweep = []
    {
        Sweep* sweep = new Sweep();
        sweep->Create();
        return sweep;
    }();
    return *s_Sweep;
}

// The side behind runs up to the other (the peer one frame further, for Box2D's step of delay); then
// both report the same touching pairs, and some.
void CatchUpAndCheck(Sweep& sweep)
{
    while (sweep.peer.frames < sweep.subject.frames + 1)
        sweep.peer.Frame();
    while (sweep.subject.frames + 1 < sweep.peer.frames)
        sweep.subject.Frame();
    const size_t pairs = sweep.subject.TouchingPairs();
    const size_t peerPairs = sweep.peer.TouchingPairs();
    char what[128];
    std::snprintf(what, sizeof(what), "the sides report %zu and %zu touching pairs", pairs, peerPairs);
    CheckResult(pairs == peerPairs && pairs >= kMoverCount / 2, what);
    const b2Vec2 a = sweep.subject.movers[7]->GetBody()->GetPosition();
    const b2Vec2 b = sweep.peer.movers[7]->GetBody()->GetPosition();
    CheckResult(sweep.subject.movers[7]->GetBody()->GetType() == b2_kinematicBody &&
                    sweep.peer.movers[7]->GetBody()->GetType() == b2_dynamicBody && std::fabs(a.y - b.y) < 1e-4f,
                "the movers are not what the sides are made of");
}

void BM_KinematicTriggersSweep(benchmark::State& state)
{
    Sweep& sweep = GetSweep();
    for (auto _ : state)
        sweep.subject.Frame();
    CatchUpAndCheck(sweep);
}

void BM_DynamicTriggersSweepPeer(benchmark::State& state)
{
    Sweep& sweep = GetSweep();
    for (auto _ : state)
        sweep.peer.Frame();
    CatchUpAndCheck(sweep);
}

BENCHMARK(BM_KinematicTriggersSweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DynamicTriggersSweepPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Sweep& sweep = GetSweep();
    const bool met = MeetsRatioGoals({{"100 kinematic triggers over 1,000 static boxes, a step / the peer", 1.5,
                                       [&] { sweep.subject.Frame(); }, [&] { sweep.peer.Frame(); }}},
                                     100, kMinimumPairs);
    CatchUpAndCheck(sweep);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace Physics2DNonDynamicBench

int main(int argc, char** argv)
{
    PinToOneCore();
    Physics2DNonDynamicBench::Sweep& sweep = Physics2DNonDynamicBench::GetSweep();
    for (int frame = 0; frame < 100; ++frame)
        sweep.subject.Frame();
    Physics2DNonDynamicBench::CatchUpAndCheck(sweep);
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return Physics2DNonDynamicBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
