// One stepping FixedUpdate of the simulation stepper with 1,000 simulation routines (half yielding
// nothing, half waiting on a WaitForSimulationSteps of two steps, re-armed rather than made anew) and 10
// subscribers on each of its eight events, against FarseerWorld.Step of the same world alone and against
// the same 1,000 resumptions and 80 calls made as plain C++ virtual calls. Goals: the stepper's overhead
// (FixedUpdate minus the world step) under 50 us and at most 3x the plain calls, and no script object
// allocated per step after warm-up (the allocs_per_step counter); `--check-goals` times the three
// interleaved and exits 1 when a goal is missed. `SimulationStepBench --count-steps N`
// runs N of each outside Google Benchmark, for callgrind (toggle-collect SubjectFixedUpdate /
// WorldStepOnly / PeerCalls).
#include "Game/Events/GameEvent.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Simulation/Waits/WaitForSimulationSteps.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace SimulationStepBench
{
using GameBenchEngine::MakeObject;
using ScriptRuntime::Ref;
constexpr int kRoutines = 1000;
constexpr int kSubscribersPerEvent = 10;
constexpr int kEvents = 8;
constexpr int kBodies = 20;
constexpr float kStep = 0.02f;

int64_t g_Calls = 0; // what the subscribers and routine bodies count, so none is optimised away

Ref<System::Collections::IEnumerator> YieldsNothing()
{
    for (;;)
    {
        ++g_Calls;
        co_yield nullptr;
    }
}

Ref<System::Collections::IEnumerator> WaitsTwoSteps(Ref<Brenvik::SimulationStepper> stepper)
{
    Ref<Brenvik::WaitForSimulationSteps> wait = ScriptRuntime::New<Brenvik::WaitForSimulationSteps>(2);
    for (;;)
    {
        ++g_Calls;
        wait->until = stepper->get_stepCount() + 2;
        co_yield wait;
    }
}

// The peer: the same work as plain C++ objects behind virtual calls.
struct PeerRoutine
{
    virtual ~PeerRoutine() = default;
    virtual bool KeepWaiting(int32_t) const { return false; }
    virtual void Resume(int32_t step) = 0;
};

struct PeerYieldsNothing final : PeerRoutine
{
    void Resume(int32_t) override { ++g_Calls; }
};

struct PeerWaitsTwoSteps final : PeerRoutine
{
    int32_t until = 0;
    bool KeepWaiting(int32_t step) const override { return step < until; }
    void Resume(int32_t step) override
    {
        ++g_Calls;
        until = step + 2;
    }
};

struct PeerSubscriber
{
    virtual ~PeerSubscriber() = default;
    virtual void Call() { ++g_Calls; }
};

struct Scene
{
    Ref<Brenvik::FarseerWorld> world;
    Ref<Brenvik::SimulationStepper> stepper;
    std::vector<std::unique_ptr<PeerRoutine>> peerRoutines;
    std::vector<std::unique_ptr<PeerSubscriber>> peerSubscribers;
    int32_t peerStep = 0;

    void Create()
    {
        GameBenchEngine::Start();
        Physics2DSettings* settings = StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        settings->SetGravity(Vector2f(0.0f, -10.0f));
        GetTimeManager().SetFixedDeltaTime(kStep);
        world = MakeObject("world")->AddComponent<Brenvik::FarseerWorld>();
        stepper = MakeObject("stepper")->AddComponent<Brenvik::SimulationStepper>();
        stepper->maxFixedUpdatesPerFrame = INT_MAX; // every timed call steps: the frame count stands still
        std::vector<Ref<Brenvik::FarseerRigidbody>> bodies;
        for (int i = 0; i < kBodies; ++i)
        {
            Ref<QuarnEngine::GameObject> go = MakeObject("body");
            go->SetActive(false);
            go->get_transform()->set_position(QuarnEngine::Vector3{static_cast<float>(i), 100.0f, 0.0f});
            Ref<Brenvik::FarseerRigidbody> body = go->AddComponent<Brenvik::FarseerRigidbody>();
            body->bodyType = 2;
            go->SetActive(true);
            bodies.push_back(body);
        }
        stepper->StartStepping();
        for (const Ref<Brenvik::FarseerRigidbody>& body : bodies)
            body->get_body()->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(0.25f, 1.0f));
        Ref<Brenvik::GameEvent> events[kEvents] = {stepper->beforeStep,      stepper->afterStepPhase1, stepper->afterStepPhase2,
                                                   stepper->afterStepPhase3, stepper->afterStepPhase4, stepper->afterStepPhase5,
                                                   stepper->afterStepPhase6, stepper->stepFinished};
        for (const Ref<Brenvik::GameEvent>& gameEvent : events)
            for (int i = 0; i < kSubscribersPerEvent; ++i)
                gameEvent += System::Action<>::Bind(stepper.Get(), [](Brenvik::SimulationStepper*) { ++g_Calls; });
        for (int i = 0; i < kRoutines; ++i)
            Brenvik::GameUtility::StartRoutine(stepper, i % 2 == 0 ? YieldsNothing() : WaitsTwoSteps(stepper));
        for (int i = 0; i < kRoutines; ++i)
        {
            if (i % 2 == 0)
                peerRoutines.push_back(std::make_unique<PeerYieldsNothing>());
            else
                peerRoutines.push_back(std::make_unique<PeerWaitsTwoSteps>());
        }
        for (int i = 0; i < kEvents * kSubscribersPerEvent; ++i)
            peerSubscribers.push_back(std::make_unique<PeerSubscriber>());
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

__attribute__((noinline)) void SubjectFixedUpdate(Scene& scene)
{
    scene.stepper->FixedUpdate();
}

__attribute__((noinline)) void WorldStepOnly(Scene& scene)
{
    scene.world->Step(kStep);
}

__attribute__((noinline)) void PeerCalls(Scene& scene)
{
    const int32_t step = ++scene.peerStep;
    for (const std::unique_ptr<PeerRoutine>& routine : scene.peerRoutines)
        if (!routine->KeepWaiting(step))
            routine->Resume(step);
    for (const std::unique_ptr<PeerSubscriber>& subscriber : scene.peerSubscribers)
        subscriber->Call();
}

// The calls the steps made: at least every event's subscribers and the routines that yield nothing, once
// a step (the routines that wait run every other step).
void CheckCallsOfSteps(const benchmark::State& state, int64_t callsBefore)
{
    const int64_t perStep = kEvents * kSubscribersPerEvent + kRoutines / 2;
    CheckResult(g_Calls - callsBefore >= static_cast<int64_t>(state.iterations()) * perStep,
                "a step did not call every subscriber and routine");
}

void BM_StepperFixedUpdate(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (int i = 0; i < 10; ++i)
        SubjectFixedUpdate(scene); // warm-up: lists and pools at their size
    const int64_t allocatedBefore = ScriptRuntime::GetHeapStatistics().allocatedObjects;
    const int64_t callsBefore = g_Calls;
    const int32_t stepsBefore = scene.stepper->get_stepCount();
    for (auto _ : state)
        SubjectFixedUpdate(scene);
    CheckCallsOfSteps(state, callsBefore);
    CheckResult(scene.stepper->get_stepCount() - stepsBefore == static_cast<int32_t>(state.iterations()),
                "the stepper did not step once a call");
    CheckResult(scene.stepper->get_RoutineCount() == kRoutines, "the stepper lost routines");
    const int64_t allocated = ScriptRuntime::GetHeapStatistics().allocatedObjects - allocatedBefore;
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    state.counters["routines"] = static_cast<double>(scene.stepper->get_RoutineCount());
    benchmark::DoNotOptimize(g_Calls);
}

void BM_WorldStepOnly(benchmark::State& state)
{
    Scene& scene = GetScene();
    const int64_t callsBefore = g_Calls;
    for (auto _ : state)
        WorldStepOnly(scene);
    benchmark::DoNotOptimize(g_Calls);
    CheckResult(g_Calls == callsBefore, "the world's step alone ran script code");
}

void BM_PlainVirtualCalls(benchmark::State& state)
{
    Scene& scene = GetScene();
    const int64_t callsBefore = g_Calls;
    for (auto _ : state)
        PeerCalls(scene);
    benchmark::DoNotOptimize(g_Calls);
    CheckCallsOfSteps(state, callsBefore);
}

BENCHMARK(BM_StepperFixedUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldStepOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVirtualCalls)->Unit(benchmark::kMicrosecond);
} // namespace SimulationStepBench

namespace SimulationStepBench
{
// The goals as an exit status: 0 when the stepper's overhead is under 50 us and at most 3x the plain
// calls, 1 otherwise. Interleaves the three, after a warm-up, and prints the figures.
int CheckGoals()
{
    Scene& scene = GetScene();
    for (int i = 0; i < 10; ++i)
        SubjectFixedUpdate(scene);
    // The stepper's overhead: its fixed update less the world step alone, both in the same turn.
    const auto overhead = [&]
    {
        return MedianMicroseconds([&] { SubjectFixedUpdate(scene); }, 200) -
               MedianMicroseconds([&] { WorldStepOnly(scene); }, 200);
    };
    const bool met = MeetsPairGoals({{"stepper overhead / the plain calls", 3.0, overhead,
                                      [&] { return MedianMicroseconds([&] { PeerCalls(scene); }, 200); }, 50.0}},
                                    kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace SimulationStepBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return SimulationStepBench::CheckGoals();
    if (RunCountedSteps(argc, argv,
                        [] { SimulationStepBench::SubjectFixedUpdate(SimulationStepBench::GetScene()); },
                        [] { SimulationStepBench::WorldStepOnly(SimulationStepBench::GetScene()); },
                        [] { SimulationStepBench::PeerCalls(SimulationStepBench::GetScene()); }))
        return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
