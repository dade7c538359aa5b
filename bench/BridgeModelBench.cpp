// The bridge model at a level-state change and the check of one candidate link, each beside its
// peer in one binary (each at its function). Both sides share one scene and one physics world; every
// iteration ends with what the frame does after it (FinishFrame), inside the timing. `BridgeModelBench
// --probe` loads the model 40 times and prints each load's time with the world's body and collider
// counts and the scene's objects, which must stay the same from load to load; `--count N` runs N
// loads of each side and 100 N checks of each side outside Google Benchmark, for callgrind.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/World.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/TrussBridgeLevel.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace BridgeModelBench
{
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
using TrussBridgeLevel::MakePrefab;
// Down through the top chord and a diagonal: valid (it crosses them steeply), and both rays meet their decks.
const Vector2 kCandidateA{21.0f, 3.5f};
const Vector2 kCandidateB{21.0f, 0.5f};

struct Scene
{
    Ref<Brenvik::FarseerWorld> owner;
    Ref<Brenvik::SimulationStepper> stepper;
    Ref<Brenvik::BridgeController> controller;
    Ref<BridgeModelMessage> truss;
    Ref<QuarnEngine::GameObject> peerJointPrefab;
    Ref<QuarnEngine::GameObject> peerLinkPrefab;
    std::vector<Ref<QuarnEngine::GameObject>> peerObjects;
    std::vector<Vector2> jointPoints;
    std::vector<Vector2> linkPoints;

    void Create()
    {
        TrussBridgeLevel::Level level;
        level.Create();
        owner = level.owner;
        stepper = level.stepper;
        controller = level.controller;
        peerJointPrefab = MakePrefab("plain joint prefab", true, false);
        peerLinkPrefab = MakePrefab("plain link prefab", false, false);
        truss = TrussBridgeLevel::MakeTruss();
        controller->LoadBridge(truss);
        for (int32_t i = 0; i < controller->joints->Count(); ++i)
            jointPoints.push_back((*controller->joints)[i]->GetPosition() * 2.0f);
        for (int32_t i = 0; i < controller->links->Count(); ++i)
            linkPoints.push_back((*controller->links)[i]->GetJoint(0)->GetPosition() * 2.0f);
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// What the frame after a state change does with the new elements: the world's next step pairs the new
// fixtures (a step of no time: pairing only; without it Box2D's move buffer grows with every fixture made),
// and the safe point frees what was released.
void FinishFrame(Scene& scene)
{
    scene.owner->get_World()->GetNative()->Step(0.0f, 8, 3);
    ScriptRuntime::DrainDeferredReleases();
}

void MakePeerElements(Scene& scene, const Ref<QuarnEngine::GameObject>& prefab, const std::vector<Vector2>& points)
{
    for (const Vector2& p : points)
    {
        Ref<QuarnEngine::GameObject> instance = ScriptRuntime::Cast<QuarnEngine::GameObject>(
            QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab.Get()), QuarnEngine::Vector3{p.x, p.y, 0},
                                             QuarnEngine::Quaternion::get_identity())
                .Get());
        instance->SetActive(true);
        scene.peerObjects.push_back(instance);
    }
}

__attribute__((noinline)) void SubjectLoad(Scene& scene)
{
    scene.controller->LoadBridge(scene.truss);
    FinishFrame(scene);
}

// The elements it made and destroyed.
__attribute__((noinline)) size_t PeerLoad(Scene& scene)
{
    MakePeerElements(scene, scene.peerJointPrefab, scene.jointPoints);
    MakePeerElements(scene, scene.peerLinkPrefab, scene.linkPoints);
    const size_t made = scene.peerObjects.size();
    for (const Ref<QuarnEngine::GameObject>& object : scene.peerObjects)
        QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(object.Get()));
    scene.peerObjects.clear();
    FinishFrame(scene);
    return made;
}

__attribute__((noinline)) Brenvik::LinkRefusal SubjectValidate(Scene& scene)
{
    const Brenvik::LinkRefusal result = scene.controller->Editing().ValidateLink(
        Brenvik::LinkType::Road, Ref<Brenvik::BridgeLink>(), true, kCandidateA, kCandidateB);
    ScriptRuntime::DrainDeferredReleases();
    return result;
}

// Collects every fixture the ray crosses, as the physics layer's query does.
class CollectAll final : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override
    {
        found.push_back(fixture);
        return 1.0f;
    }
    std::vector<b2Fixture*> found;
};

__attribute__((noinline)) size_t PeerRays(Scene& scene, CollectAll& callback)
{
    b2World* world = scene.owner->get_World()->GetNative();
    const b2Vec2 a{2.0f * kCandidateA.x, 2.0f * kCandidateA.y};
    const b2Vec2 b{2.0f * kCandidateB.x, 2.0f * kCandidateB.y};
    callback.found.clear();
    world->RayCast(&callback, a, b);
    world->RayCast(&callback, b, a);
    ScriptRuntime::DrainDeferredReleases();
    return callback.found.size();
}

// A 200-segment truss model (102 joints, about 300 elements) torn down and built again through the
// element pools, against the same prefabs without pools made by plain Object.Instantiate (placed and
// activated) and destroyed. Goal: under 20 ms, one frame at 1/30 s.
void BM_LoadBridge(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectLoad(scene);
    state.counters["elements"] =
        static_cast<double>(scene.controller->Structure().LinkCount() + scene.controller->joints->Count());
    CheckResult(static_cast<size_t>(scene.controller->links->Count()) == scene.linkPoints.size() &&
                    static_cast<size_t>(scene.controller->joints->Count()) == scene.jointPoints.size(),
                "the bridge loaded does not have the truss's links and joints");
}

void BM_InstantiateAndDestroyPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    size_t made = 0;
    for (auto _ : state)
        made = PeerLoad(scene);
    state.counters["elements"] = static_cast<double>(scene.jointPoints.size() + scene.linkPoints.size());
    CheckResult(made == scene.jointPoints.size() + scene.linkPoints.size(), "the peer did not make every element");
}

// One candidate against the 200-link truss on a level of 50 ground colliders, against the same two
// ray casts made on the b2World directly. Goal: under 100 us.
void BM_ValidateLink(benchmark::State& state)
{
    Scene& scene = GetScene();
    Brenvik::LinkRefusal result = Brenvik::LinkRefusal::None;
    for (auto _ : state)
    {
        result = SubjectValidate(scene);
        benchmark::DoNotOptimize(std::as_const(result));
    }
    state.counters["result"] = static_cast<int32_t>(result);
    // The candidate stands between two of the truss's joints and crosses none of its links.
    CheckResult(result == Brenvik::LinkRefusal::None, "the candidate link is not valid");
}

void BM_RawRayCastsPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    CollectAll callback;
    size_t found = 0;
    for (auto _ : state)
    {
        found = PeerRays(scene, callback);
        benchmark::DoNotOptimize(std::as_const(found));
    }
    state.counters["fixtures"] = static_cast<double>(found);
    CheckResult(found == 4, "the rays do not cross the truss's four fixtures on the candidate's line");
}

BENCHMARK(BM_LoadBridge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstantiateAndDestroyPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateLink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawRayCastsPeer)->Unit(benchmark::kMicrosecond);
} // namespace BridgeModelBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0)
    {
        // For callgrind: N runs of each side (toggle-collect SubjectLoad, PeerLoad, SubjectValidate, PeerRays).
        BridgeModelBench::Scene& scene = BridgeModelBench::GetScene();
        BridgeModelBench::CollectAll callback;
        const int runs = std::atoi(argv[2]);
        for (int i = 0; i < runs; ++i)
        {
            BridgeModelBench::SubjectLoad(scene);
            BridgeModelBench::PeerLoad(scene);
            for (int k = 0; k < 100; ++k)
            {
                BridgeModelBench::SubjectValidate(scene);
                BridgeModelBench::PeerRays(scene, callback);
            }
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--probe") == 0)
    {
        BridgeModelBench::Scene& scene = BridgeModelBench::GetScene();
        for (int i = 0; i < 40; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            scene.controller->LoadBridge(scene.truss);
            BridgeModelBench::FinishFrame(scene);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "load %d: %.1f ms, bodies %d colliders %d objects %d\n", i, ms,
                         scene.owner->bodies->Count(), scene.owner->colliders->Count(),
                         (int)QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::GameObject>())
                             ->Length());
        }
        return 0;
    }
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_LoadBridge", "BM_InstantiateAndDestroyPeer", kNoBound, 20000.0},
                                 {"BM_ValidateLink", "BM_RawRayCastsPeer", kNoBound, 100.0}});
}
