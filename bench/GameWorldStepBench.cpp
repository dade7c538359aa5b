// One simulation step of 1,000 falling bodies with the pose write-back, through the game's world owner
// (FarseerWorld.Step: the layer's step, then each rigid body's position written to its transform and its
// angle applied), against a raw b2World stepped with the same settings on the same bodies plus the same
// position writes through the script API's Transform setters. Goal: the world owner's step within
// 1.15x of the peer. Bodies stand on a grid a unit apart with circles of radius 0.25, so none touch.
// `GameWorldStepBench --count-steps N` runs N steps of each side outside Google Benchmark, for callgrind
// (toggle-collect SubjectStep / PeerStep).
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/CountedSteps.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace GameWorldStepBench
{
using GameBenchEngine::MakeObject;
using ScriptRuntime::Ref;
constexpr int kBodyCount = 1000;
constexpr int kColumns = 40;
constexpr float kStep = 0.02f;
constexpr float kRadius = 0.25f;

float GridX(int i)
{
    return static_cast<float>(i % kColumns);
}

float GridY(int i)
{
    return 100.0f + static_cast<float>(i / kColumns);
}

struct Scene
{
    Ref<Brenvik::FarseerWorld> owner;
    std::vector<Ref<Brenvik::FarseerRigidbody>> bodies;
    std::unique_ptr<b2World> peerWorld;
    std::vector<b2Body*> peerBodies;
    std::vector<Ref<QuarnEngine::Transform>> peerTransforms;

    void Create()
    {
        GameBenchEngine::Start();
        Physics2DSettings* settings = StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        settings->SetGravity(Vector2f(0.0f, -10.0f));
        owner = MakeObject("world")->AddComponent<Brenvik::FarseerWorld>();
        for (int i = 0; i < kBodyCount; ++i)
        {
            Ref<QuarnEngine::GameObject> go = MakeObject("body");
            go->SetActive(false);
            go->get_transform()->set_position(QuarnEngine::Vector3{GridX(i), GridY(i), 0.0f});
            Ref<Brenvik::FarseerRigidbody> body = go->AddComponent<Brenvik::FarseerRigidbody>();
            body->bodyType = 2;
            go->SetActive(true);
            bodies.push_back(body);
        }
        owner->CreateWorld(false);
        for (const Ref<Brenvik::FarseerRigidbody>& body : bodies)
            body->get_body()->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(kRadius, 1.0f));

        // The peer: Box2D's defaults are the layer's settings (continuous, warm starting, sleeping on).
        peerWorld = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
        b2CircleShape circle;
        circle.m_radius = kRadius;
        for (int i = 0; i < kBodyCount; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(GridX(i), GridY(i));
            b2Body* body = peerWorld->CreateBody(&def);
            body->CreateFixture(&circle, 1.0f);
            peerBodies.push_back(body);
            Ref<QuarnEngine::GameObject> go = MakeObject("peer");
            go->get_transform()->set_position(QuarnEngine::Vector3{GridX(i), GridY(i), 0.0f});
            peerTransforms.push_back(go->get_transform());
        }
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.owner->Step(kStep);
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peerWorld->Step(kStep, 8, 3);
    for (int i = 0; i < kBodyCount; ++i)
    {
        const b2Vec2 position = scene.peerBodies[i]->GetPosition();
        QuarnEngine::Transform& transform = *scene.peerTransforms[i];
        transform.set_position(QuarnEngine::Vector3{position.x, position.y, transform.get_position().z});
    }
}

// The steps moved the bodies and wrote their transforms: every body has fallen from its place.
void CheckEveryBodyFell(const std::vector<Ref<QuarnEngine::Transform>>& transforms)
{
    for (size_t i = 0; i < transforms.size(); ++i)
    {
        const float y = transforms[i]->get_position().y;
        CheckResult(std::isfinite(y) && y < GridY(static_cast<int>(i)), "a body's transform does not show it falling");
    }
}

void BM_WorldOwnerStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectStep(scene);
    benchmark::DoNotOptimize(scene.bodies.front()->get_transform()->get_position().y);
    std::vector<Ref<QuarnEngine::Transform>> transforms;
    for (const Ref<Brenvik::FarseerRigidbody>& body : scene.bodies)
        transforms.push_back(body->get_transform());
    CheckEveryBodyFell(transforms);
}

void BM_RawBox2DStepWithTransformWrites(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerStep(scene);
    benchmark::DoNotOptimize(scene.peerTransforms.front()->get_position().y);
    CheckEveryBodyFell(scene.peerTransforms);
}

BENCHMARK(BM_WorldOwnerStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DStepWithTransformWrites)->Unit(benchmark::kMicrosecond);
} // namespace GameWorldStepBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (RunCountedSteps(argc, argv,
                        [] { GameWorldStepBench::SubjectStep(GameWorldStepBench::GetScene()); },
                        [] { GameWorldStepBench::PeerStep(GameWorldStepBench::GetScene()); }))
        return 0;
    return RunBenchmarksOrGoals(argc, argv, {{"BM_WorldOwnerStep", "BM_RawBox2DStepWithTransformWrites", 1.15}});
}
