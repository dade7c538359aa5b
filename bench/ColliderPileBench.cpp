// 500 unit boxes settling in a pile on a ground box (about 1,000 contacts) for 100 steps of 0.02 s,
// through the game's world owner with box colliders whose collision events (and their rigid bodies'
// relays) have handlers, against a raw b2World of the same boxes with an empty contact listener: the
// same polygons and the game's material for a collider without one (friction 0), so both settle the
// same pile. Goal: the subject within 1.2x of the peer. Each iteration starts a fresh pile (not timed).
// `--check-goals` times the two by turns and exits 1 on a miss. `ColliderPileBench --count-settles N` settles N piles of each side outside Google Benchmark, for
// callgrind (toggle-collect SubjectSettle / PeerSettle); `--report-poses N` compares both worlds after
// N steps.
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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

    // The box collider's polygon: its four corners in its order, through b2PolygonShape::Set as the
    // layer makes it (SetAsBox would start the outline at another corner, and the contacts would differ).
    static b2PolygonShape Box(float width, float height)
    {
        const b2Vec2 corners[] = {{-width * 0.5f, -height * 0.5f},
                                  {width * 0.5f, -height * 0.5f},
                                  {width * 0.5f, height * 0.5f},
                                  {-width * 0.5f, height * 0.5f}};
        b2PolygonShape polygon;
        polygon.Set(corners, 4);
        return polygon;
    }

    // The game's collider without a physics material: density 1, friction 0, no bounce (Box2D's
    // fixture default friction is 0.2, which would settle a different pile).
    static const b2FixtureDef& Material(const b2Shape& shape)
    {
        static b2FixtureDef def;
        def.shape = &shape;
        def.density = 1.0f;
        def.friction = 0.0f;
        def.restitution = 0.0f;
        return def;
    }

    void ResetPeer()
    {
        peerWorld = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
        peerWorld->SetContactListener(&listener);
        b2BodyDef groundDef;
        groundDef.position.Set(10.0f, -0.5f);
        const b2PolygonShape ground = Box(40.0f, 1.0f);
        peerWorld->CreateBody(&groundDef)->CreateFixture(&Material(ground));
        const b2PolygonShape box = Box(1.0f, 1.0f);
        for (int i = 0; i < kBoxCount; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(BoxX(i), BoxY(i));
            peerWorld->CreateBody(&def)->CreateFixture(&Material(box));
        }
    }
};

// Both worlds made their bodies and contacts in the same order, so their lists run side by side.
void ReportDifferences(b2World& subject, b2World& peer)
{
    std::vector<b2Body*> subjectBodies;
    std::vector<b2Body*> peerBodies;
    float largest = 0.0f;
    for (b2Body *a = subject.GetBodyList(), *b = peer.GetBodyList(); a && b; a = a->GetNext(), b = b->GetNext())
    {
        subjectBodies.push_back(a);
        peerBodies.push_back(b);
        largest = std::max({largest, std::fabs(a->GetPosition().x - b->GetPosition().x),
                            std::fabs(a->GetPosition().y - b->GetPosition().y),
                            std::fabs(a->GetAngle() - b->GetAngle())});
    }
    auto index = [](const std::vector<b2Body*>& bodies, const b2Body* body) {
        return std::find(bodies.begin(), bodies.end(), body) - bodies.begin();
    };
    int differing = 0;
    for (b2Contact *a = subject.GetContactList(), *b = peer.GetContactList(); a && b;
         a = a->GetNext(), b = b->GetNext())
    {
        const b2Manifold& ma = *a->GetManifold();
        const b2Manifold& mb = *b->GetManifold();
        const bool sameBodies =
            index(subjectBodies, a->GetFixtureA()->GetBody()) == index(peerBodies, b->GetFixtureA()->GetBody()) &&
            index(subjectBodies, a->GetFixtureB()->GetBody()) == index(peerBodies, b->GetFixtureB()->GetBody());
        const bool sameState = a->IsEnabled() == b->IsEnabled() && a->IsTouching() == b->IsTouching();
        const bool samePoints =
            ma.pointCount == mb.pointCount && (ma.pointCount == 0 || ma.points[0].id.key == mb.points[0].id.key);
        differing += sameBodies && sameState && samePoints ? 0 : 1;
    }
    std::fprintf(stderr, "bodies %zu, largest pose difference %g; contacts %d and %d, %d differing\n",
                 subjectBodies.size(), largest, subject.GetContactCount(), peer.GetContactCount(), differing);
}

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// A settled pile: every box above the ground (none fell through it) and the boxes touching each other.
void CheckPileSettled(b2World& world)
{
    int boxes = 0;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() != b2_dynamicBody)
            continue;
        ++boxes;
        CheckResult(std::isfinite(body->GetPosition().y) && body->GetPosition().y > 0.3f,
                    "a box fell through the ground");
    }
    CheckResult(boxes == kBoxCount && world.GetContactCount() >= kBoxCount,
                "the boxes did not come to lie on each other");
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
    CheckResult(scene.enters > 0, "no collision entered the game's colliders");
    CheckPileSettled(*scene.owner->get_World()->GetNative());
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
    CheckPileSettled(*scene.peerWorld);
}

BENCHMARK(BM_ColliderPileThroughWorldOwner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColliderPileRawBox2D)->Unit(benchmark::kMillisecond);

// The goal as an exit status: 0 when a settle through the world owner takes at most 1.2x the raw one, 1
// otherwise. Seven rounds by turns, each side's round the median of three fresh piles (the reset not
// timed); prints the medians.
int CheckGoals()
{
    Scene& scene = GetScene();
    // One turn: the median of three settles, each from the reset pile.
    const auto settle = [&](void (Scene::*reset)(), void (*run)(Scene&))
    {
        return [&scene, reset, run]
        {
            std::vector<double> times;
            for (int pile = 0; pile < 3; ++pile)
            {
                (scene.*reset)();
                const auto start = std::chrono::steady_clock::now();
                run(scene);
                times.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            }
            return MedianOf(times);
        };
    };
    const bool met =
        MeetsPairGoals({{"collider pile: a settle through the world owner / raw Box2D", 1.2,
                         settle(&Scene::ResetSubject, SubjectSettle), settle(&Scene::ResetPeer, PeerSettle)}},
                       kMinimumPairs);
    CheckResult(scene.enters > 0, "no collision entered the game's colliders");
    CheckPileSettled(*scene.owner->get_World()->GetNative());
    CheckPileSettled(*scene.peerWorld);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ColliderPileBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return ColliderPileBench::CheckGoals();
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
    if (argc == 3 && std::strcmp(argv[1], "--report-poses") == 0)
    {
        // Both sides after N steps: the largest difference of any body's pose, and the contacts that differ
        // (bodies, enabled or touching, point count, first point's feature).
        ColliderPileBench::Scene& scene = ColliderPileBench::GetScene();
        scene.ResetSubject();
        scene.ResetPeer();
        for (int i = 0, steps = std::atoi(argv[2]); i < steps; ++i)
        {
            scene.owner->Step(ColliderPileBench::kStep);
            scene.peerWorld->Step(ColliderPileBench::kStep, 8, 3);
        }
        ColliderPileBench::ReportDifferences(*scene.owner->get_World()->GetNative(), *scene.peerWorld);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
