// One simulation step of a bridge of 200 drivable links carrying 4 vehicles, in the level scene of the
// first bridge run: the game's step against the plain peer of the bridge step benchmark grown by the
// vehicles (both at BM_BridgeWithVehiclesStep). Goals: under 1 ms a step and within 1.5x of the peer;
// `--check-goals` times the two interleaved and exits 1 when a goal is missed. `BridgeRunBench
// --count-steps N` runs N steps of each side outside Google Benchmark, for callgrind (toggle-collect
// SubjectStep / PeerStep); `--report-worlds` prints what each side's b2World holds.
#include "Game/Bridge/BridgeController.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/World.h"
#include "bench/BridgeLevelScene.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/WorldReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace BridgeRunBench
{
using namespace BridgeLevelScene;

constexpr int kVehicleCount = 4;
// Vehicles stand between pillars, spread over the bridge (model units of their chassis centre).
constexpr float kVehicleStations[kVehicleCount] = {26.0f, 76.0f, 126.0f, 176.0f};

// The level scene with the vehicles on the deck instead of waiting on the ground.
struct Scene : BridgeLevelScene::LevelBridge
{
    void Create()
    {
        LevelBridge::Create({.deckStations = {std::begin(kVehicleStations), std::end(kVehicleStations)},
                             .waitingVehicles = 0});
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.level.stepper->Step();
}

// What the steps leave: every vehicle's chassis still standing on the deck (as --report-shape shows, 0.3 to
// 0.6 units above it, rocking a little), none fallen through or thrown off.
void CheckVehiclesStand(const std::vector<b2Body*>& chassis)
{
    CheckResult(chassis.size() == static_cast<size_t>(kVehicleCount), "a vehicle is missing");
    for (const b2Body* body : chassis)
    {
        const float y = body->GetPosition().y;
        CheckResult(std::isfinite(y) && y > -0.5f && y < 1.5f && body->GetLinearVelocity().Length() < 2.0f,
                    "a vehicle no longer stands on the bridge");
    }
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peer.StepWithVehicles();
}

// The scene: ground, anchors, arrival zone; a pillar every four links; each vehicle a chassis and two
// wheels on motorised wheel joints with bridge contacts, at rest with their motors holding. The game's
// step: SimulationStepper.Step with its events (the world owner's step and pose write-back, the links'
// updates with the vehicles they carry, the joints' damping steps, the vehicles' and the zone's
// handlers). The peer: the same Box2D bodies, shapes, joints and filters in a raw b2World, the same
// transform writes, the deck contacts' impulses spread onto the joints by a contact listener, and the
// link springs, joint damping and vehicle support as plain loops over arrays.
void BM_BridgeWithVehiclesStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectStep(scene);
    state.counters["links"] = static_cast<double>(scene.level.controller->Structure().LinkCount());
    state.counters["bodies"] = static_cast<double>(scene.level.world->get_World()->get_BodyList()->Count());
    CheckResult(scene.level.controller->Structure().LinkCount() == kLinkCount, "the bridge lost links");
    std::vector<b2Body*> chassis;
    for (const auto& vehicle : scene.level.vehicles)
        chassis.push_back((*vehicle->bodies->rigidbodies)[0]->get_body()->GetNative());
    CheckVehiclesStand(chassis);
}

void BM_PlainArraysPeerWithVehiclesStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerStep(scene);
    state.counters["bodies"] = static_cast<double>(scene.peer.world->GetBodyCount());
    std::vector<b2Body*> chassis;
    for (int i = 0; i < kVehicleCount; ++i)
        chassis.push_back(scene.peer.vehicleBodies[3 * i]);
    CheckVehiclesStand(chassis);
}

BENCHMARK(BM_BridgeWithVehiclesStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArraysPeerWithVehiclesStep)->Unit(benchmark::kMicrosecond);

// The goals as an exit status: 0 when the game's step takes under 1 ms and at most 1.5x the peer's,
// kGoalMissedStatus otherwise. The two by turns over 7 pairs (each turn the median of 9 rounds of 50 steps).
int CheckGoals()
{
    Scene& scene = GetScene();
    const bool met = MeetsRatioGoals(
        {{"bridge run step / the peer", 1.5, [&] { SubjectStep(scene); }, [&] { PeerStep(scene); }, nullptr, 1000.0}},
        50, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace BridgeRunBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return BridgeRunBench::CheckGoals();
    if (RunCountedSteps(argc, argv,
                        [] { BridgeRunBench::SubjectStep(BridgeRunBench::GetScene()); },
                        [] { BridgeRunBench::PeerStep(BridgeRunBench::GetScene()); }))
        return 0;
    if (argc == 2 && std::strcmp(argv[1], "--report-shape") == 0)
    {
        // Where the vehicles' bodies (chassis, then wheels) stand on both sides, and how many of their contacts
        // touch: the timed scenes should be at rest and alike.
        BridgeRunBench::Scene& scene = BridgeRunBench::GetScene();
        auto touching = [](b2Body* body) {
            int count = 0;
            for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
                count += edge->contact->IsTouching() && edge->contact->IsEnabled() ? 1 : 0;
            return count;
        };
        for (int i = 0; i < BridgeRunBench::kVehicleCount; ++i)
        {
            auto bodies = scene.level.vehicles[i]->bodies->rigidbodies;
            for (int32_t j = 0; j < bodies->Count() && j < 3; ++j)
            {
                b2Body* subject = (*bodies)[j]->get_body()->GetNative();
                b2Body* peer = scene.peer.vehicleBodies[3 * i + j];
                std::fprintf(stderr,
                             "vehicle %d body %d: subject (%.4f, %.4f) v %.4f touching %d, peer (%.4f, %.4f) v %.4f "
                             "touching %d\n",
                             i, j, subject->GetPosition().x, subject->GetPosition().y, subject->GetLinearVelocity().y,
                             touching(subject), peer->GetPosition().x, peer->GetPosition().y,
                             peer->GetLinearVelocity().y, touching(peer));
            }
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--report-worlds") == 0)
    {
        BridgeRunBench::Scene& scene = BridgeRunBench::GetScene();
        BridgeLevelScene::ReportLevel(scene.vehicleCount);
        ReportWorld("subject", *scene.level.world->get_World()->GetNative());
        ReportWorld("peer", *scene.peer.world);
        ReportMotion("subject", *scene.level.world->get_World()->GetNative(), [&] { BridgeRunBench::SubjectStep(scene); }, 100);
        ReportMotion("peer", *scene.peer.world, [&] { BridgeRunBench::PeerStep(scene); }, 100);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
