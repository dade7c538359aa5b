// 500 unit boxes settling in a pile on a ground box (about 1,000 contacts) for 100 steps of 0.02 s,
// through the game's world owner with box colliders whose collision events (and their rigid bodies'
// relays) have handlers, against a raw b2World of the same boxes with an empty contact listener.
// Goal: the subject within 1.25x of the peer. Each iteration starts a fresh pile (not timed).
// `ColliderPileBench --count-settles N` settles N piles of each side outside Google Benchmark, for
// callgrind (toggle-collect SubjectSettle / PeerSettle).
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Transform.h"
#include "bench/GameBenchEngine.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ColliderPileBench
{
using GameBenchEngine::MakeObject;
using ScriptRuntime::Ref;
using QuarnEngine::Vector2;
constexpr int kBoxCount = 500;
constexpr int kColumns = 20;
constexpr int kSteps = 100;
constexpr float kStep = 0.02f;

float BoxX(int i)
{
    return static_cast<float>(i % kColumns) * 1.05f; // neighbours close enough to brush when they sway
}

float BoxY(int i)
{
    return 0.5f + static_cast<float>(i / kColumns) * 1.01f;
}

class EmptyListener final : public b2ContactListener
{
};

struct Scene
{
    Ref<Brenvik::FarseerWorld> owner;
    std::unique_ptr<b2World> peerWorld;
    EmptyListener listener;
    int enters = 0;

    Ref<Brenvik::FarseerRigidbody> AddBody(Vector2 at, Vector2 size, int32_t type)
    {
        Ref<QuarnEngine::GameObject> go = MakeObject("box");
        go->SetActive(false);
        go->get_transform()->set_position(QuarnEngine::Vector3{at.x, at.y, 0.0f});
        Ref<Brenvik::FarseerRigidbody> body = go->AddComponent<Brenvik::FarseerRigidbody>();
        body->bodyType = type;
        Ref<Brenvik::FarseerBoxCollider> box = go->AddComponent<Brenvik::FarseerBoxCollider>();
        box->size = size;
        box->add_CollisionEnter(Brenvik::CollisionEnterHandler::FromLambda(
            [this](Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&) {
                ++enters;
            }));
        box->add_CollisionExit(
            Brenvik::SeparationHandler::FromLambda([](Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>) {}));
        go->SetActive(true);
        return body;
    }

    void Create()
    {
        GameBenchEngine::Start();
        Physics2DSettings* settings = StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        settings->SetGravity(Vector2f(0.0f, -10.0f));
        owner = MakeObject("world")->AddComponent<Brenvik::FarseerWorld>();
        AddBody(Vector2{10.0f, -0.5f}, Vector2{40.0f, 1.0f}, 0);
        for (int i = 0; i < kBoxCount; ++i)
            AddBody(Vector2{BoxX(i), BoxY(i)}, Vector2{1.0f, 1.0f}, 2);
    }

    void ResetSubject() { owner->CreateWorld(false); }

    void ResetPeer()
    {
        peerWorld = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
        peerWorld->SetContactListener(&listener);
        b2BodyDef groundDef;
        groundDef.position.Set(10.0f, -0.5f);
        b2PolygonShape ground;
        ground.SetAsBox(20.0f, 0.5f);
        peerWorld->CreateBody(&groundDef)->CreateFixture(&ground, 1.0f);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        for (int i = 0; i < kBoxCount; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(BoxX(i), BoxY(i));
            peerWorld->CreateBody(&def)->CreateFixture(&box, 1.0f);
        }
    }
};

Scene& GetScene()
{
    static Scene* const s_Scene = [] {
        Scene* scene = new Scene();
        scene->Create();
        return scene;
    }();
    return *s_Scene;
}

__attribute__((noinline)) void SubjectSettle(Scene& scene)
{
    for (int i = 0; i < kSteps; ++i)
        scene.owner->Step(kStep);
}

__attribute__((noinline)) void PeerSettle(Scene& scene)
{
    for (int i = 0; i < kSteps; ++i)
        scene.peerWorld->Step(kStep, 8, 3);
}

void BM_ColliderPileThroughWorldOwner(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.ResetSubject();
        state.ResumeTiming();
        SubjectSettle(scene);
    }
    benchmark::DoNotOptimize(scene.enters);
}

void BM_ColliderPileRawBox2D(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.ResetPeer();
        state.ResumeTiming();
        PeerSettle(scene);
    }
    state.counters["contacts"] = static_cast<double>(scene.peerWorld->GetContactCount());
}

BENCHMARK(BM_ColliderPileThroughWorldOwner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColliderPileRawBox2D)->Unit(benchmark::kMillisecond);
} // namespace ColliderPileBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 3 && std::strcmp(argv[1], "--count-settles") == 0)
    {
        ColliderPileBench::Scene& scene = ColliderPileBench::GetScene();
        const int settles = std::atoi(argv[2]);
        for (int i = 0; i < settles; ++i)
        {
            scene.ResetSubject();
            ColliderPileBench::SubjectSettle(scene);
            scene.ResetPeer();
            ColliderPileBench::PeerSettle(scene);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
