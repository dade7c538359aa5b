// One simulation step of a bridge of 200 drivable links at rest (links with their decks and joints, on a
// pillar every four links) in the level scene of the first bridge run, its vehicle waiting on the near
// ground (BridgeLevelScene): the game's step against a peer written here (both at
// BM_BridgeControllerStep). Goals: under 200 us a step and within 1.5x of the peer. Both scenes settle
// for a few hundred steps first, so the timed steps are steps of a loaded bridge at rest. `BridgeStepBench --count-steps N` runs N steps of
// each side outside Google Benchmark, for callgrind (toggle-collect SubjectStep / PeerStep);
// `--report-worlds` counts both worlds' bodies by type and wakefulness, fixtures, joints and contacts.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "StandIns/GamePhysics2D/World.h"
#include "bench/BridgeLevelScene.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/WorldReport.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace BridgeStepBench
{
using namespace BridgeLevelScene;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

struct Scene : LevelBridge
{
    void Create() { LevelBridge::Create({}); }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

constexpr int kMiddleJoint = kJointCount / 2 + 2; // between two pillars

// What the steps leave of a loaded bridge at rest: its middle joint sagging a little below the road (as
// --report-shape shows, about 0.2 units) and all but still, not fallen or flung.
void CheckBridgeHangs(float middleY, float middleSpeed)
{
    CheckResult(std::isfinite(middleY) && middleY < 0.0f && middleY > -1.0f && middleSpeed < 1.0f,
                "the bridge does not hang at rest between its pillars");
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.level.stepper->Step();
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peer.StepWithVehicles();
}

// The game's step: SimulationStepper.Step, the world owner's step with the pose write-back, then the
// bridge controller's link updates and joint damping steps. The peer: the same Box2D bodies in a raw
// b2World, stepped directly, with the same position writes to transforms, and the link springs,
// stress smoothing, link placement (by the game's rule: moved and woken only past the minimum move)
// and joint damping as plain loops over arrays. The share of the game's step spent in the physics
// layer (FarseerWorld.Step) is read from callgrind's inclusive counts with --count-steps, since
// timing the world's step alone would move the bridge without its forces.
void BM_BridgeControllerStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectStep(scene);
    state.counters["links"] = static_cast<double>(scene.level.controller->Structure().LinkCount());
    CheckResult(scene.level.controller->Structure().LinkCount() == kLinkCount, "the bridge lost links");
    ScriptRuntime::Ref<Brenvik::BridgeJoint> middle =
        scene.level.controller->Structure().FindRealJointAt(QuarnEngine::Vector2{kLinkLength * kMiddleJoint, 0.0f});
    CheckResult(!middle.IsNull(), "the bridge's middle joint is gone");
    CheckBridgeHangs(middle->CurrentModelPosition().y, middle->GetVelocity().get_magnitude());
}

void BM_PlainArraysPeerStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerStep(scene);
    benchmark::DoNotOptimize(scene.peer.velocity[kJointCount / 2].y);
    CheckBridgeHangs(scene.peer.Position(kMiddleJoint).y, scene.peer.velocity[kMiddleJoint].get_magnitude());
}

BENCHMARK(BM_BridgeControllerStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArraysPeerStep)->Unit(benchmark::kMicrosecond);
} // namespace BridgeStepBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (RunCountedSteps(argc, argv,
                        [] { BridgeStepBench::SubjectStep(BridgeStepBench::GetScene()); },
                        [] { BridgeStepBench::PeerStep(BridgeStepBench::GetScene()); }))
        return 0;
    if (argc == 2 && std::strcmp(argv[1], "--report-shape") == 0)
    {
        // The middle joint's height and speed on both sides: the timed bridges should be at rest and alike.
        BridgeStepBench::Scene& scene = BridgeStepBench::GetScene();
        const int m = BridgeStepBench::kMiddleJoint;
        ScriptRuntime::Ref<Brenvik::BridgeJoint> middle =
            scene.level.controller->Structure().FindRealJointAt(QuarnEngine::Vector2{BridgeStepBench::kLinkLength * m, 0.0f});
        for (int round = 0; round < 3; ++round)
        {
            std::fprintf(stderr, "subject middle y %.4f speed %.5f; peer middle y %.4f speed %.5f\n",
                         middle ? middle->CurrentModelPosition().y : 0.0f,
                         middle ? middle->GetVelocity().get_magnitude() : 0.0f, scene.peer.Position(m).y,
                         scene.peer.velocity[m].get_magnitude());
            for (int i = 0; i < 100; ++i)
            {
                BridgeStepBench::SubjectStep(scene);
                BridgeStepBench::PeerStep(scene);
            }
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--report-worlds") == 0)
    {
        BridgeStepBench::Scene& scene = BridgeStepBench::GetScene();
        BridgeLevelScene::ReportLevel(scene.vehicleCount);
        ReportWorld("subject", *scene.level.world->get_World()->GetNative());
        ReportWorld("peer", *scene.peer.world);
        ReportMotion("subject", *scene.level.world->get_World()->GetNative(), [&] { BridgeStepBench::SubjectStep(scene); }, 100);
        ReportMotion("peer", *scene.peer.world, [&] { BridgeStepBench::PeerStep(scene); }, 100);
        return 0;
    }
    return RunBenchmarksOrGoals(argc, argv, {{"BM_BridgeControllerStep", "BM_PlainArraysPeerStep", 1.5, 200.0}});
}
