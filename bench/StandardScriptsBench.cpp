// The standard script library's costs against their engine peers, in one binary: batch
// initialisation against coroutines in Start, a routine set per frame against nested routines
// stepped by hand, a refresh chain against direct calls, and the sorted merge queue against
// std::priority_queue. Each pair's goal and counters are at its library side. Destruction of each
// iteration's objects is outside the timing.
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Collections/SortedMergeQueue.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/StandardScriptsBenchEngine.h"
#include "bench/StandardScriptsBenchScripts.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace StandardScriptsBench
{
using ScriptRuntime::Ref;
using System::Collections::IEnumerator;

constexpr size_t kBehaviourCount = 10000;
// Frames counted for the per-frame allocation counters, after the timed ones warmed up.
constexpr int kCountedFrames = 1000;

namespace
{
size_t g_StartCalls = 0;

int64_t AllocatedScriptObjects()
{
    return ScriptRuntime::GetHeapStatistics().allocatedObjects;
}
} // namespace

Ref<IEnumerator> Nested()
{
    co_yield Ref<System::Object>(Ostrevan::Signal::get_Done());
}

Ref<System::Object> InitializedBehaviour::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<IEnumerator> InitializedBehaviour::Initialize()
{
    co_yield Ref<System::Object>(Ostrevan::RoutineSet::Of(Ref<System::Object>(Nested()), Ref<System::Object>(Nested())));
}

void CoroutineBehaviour::Start()
{
    ++g_StartCalls;
    StartCoroutine(Run());
}

Ref<IEnumerator> CoroutineBehaviour::Run()
{
    co_yield Nested();
    co_yield Nested();
}

namespace
{
void StartEngine()
{
    StandardScriptsBenchEngine::Start("StandardScriptsBench.dll", &RegisterStandardScriptsBenchScripts);
}

// 10,000 active game objects with a transform and a script component of the class.
std::vector<GameObject*> MakeScene(ScriptingClassPtr klass)
{
    std::vector<GameObject*> objects;
    objects.reserve(kBehaviourCount);
    for (size_t i = 0; i < kBehaviourCount; ++i)
    {
        GameObject* gameObject = Object::Produce<GameObject>();
        gameObject->Reset();
        gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        AddComponent(*gameObject, Transform::GetTypeStatic());
        gameObject->Activate();
        AddComponent(*gameObject, ::MonoBehaviour::GetTypeStatic(), klass);
        objects.push_back(gameObject);
    }
    return objects;
}

::MonoBehaviour* BehaviourOf(GameObject* gameObject)
{
    return static_cast<::MonoBehaviour*>(gameObject->QueryComponent<::MonoBehaviour>());
}

void DestroyScene(const std::vector<GameObject*>& objects)
{
    for (GameObject* gameObject : objects)
        DestroyObjectHighLevel(gameObject);
    ScriptingReachSafePoint();
}
} // namespace

// 10,000 library behaviours made inside one initialisation batch, each initialised by a routine
// yielding RoutineSet.Of of two nested routines (all of it run at the batch's end), against
// BM_CoroutineInStart: as many plain script behaviours each starting the same two nested routines as
// an engine coroutine in Start (run by the frame's delayed start-up calls, as the player loop runs
// them for behaviours without Update). Goal: within 3x. Counter: script objects allocated per
// behaviour.
void BM_BatchInitialisation(benchmark::State& state)
{
    StartEngine();
    int64_t allocated = 0;
    bool initialised = true;
    for (auto _ : state)
    {
        int64_t allocatedBefore = AllocatedScriptObjects();
        std::vector<GameObject*> objects;
        {
            Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
            objects = MakeScene(InitializedBehaviour::StaticClass());
        }
        ScriptingReachSafePoint();
        allocated += AllocatedScriptObjects() - allocatedBefore;
        state.PauseTiming();
        for (GameObject* gameObject : objects)
            initialised =
                initialised &&
                ScriptRuntime::Cast<InitializedBehaviour>(BehaviourOf(gameObject)->GetInstance())->get_status() ==
                    Ostrevan::kStatusCompleted;
        initialised = initialised && objects.size() == size_t(kBehaviourCount);
        DestroyScene(objects);
        state.ResumeTiming();
    }
    CheckResult(initialised, "a behaviour was not initialised");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBehaviourCount));
    state.counters["objects/behaviour"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_BatchInitialisation)->Unit(benchmark::kMillisecond);

void BM_CoroutineInStart(benchmark::State& state)
{
    StartEngine();
    int64_t allocated = 0;
    bool started = true;
    for (auto _ : state)
    {
        int64_t allocatedBefore = AllocatedScriptObjects();
        g_StartCalls = 0;
        std::vector<GameObject*> objects = MakeScene(CoroutineBehaviour::StaticClass());
        // Start, which starts the coroutine: a behaviour without Update is started by the frame's
        // delayed start-up calls.
        GetDelayedCallManager().Update(DelayedCallManager::kDelayedStartupStep);
        ScriptingReachSafePoint();
        allocated += AllocatedScriptObjects() - allocatedBefore;
        state.PauseTiming();
        started = started && g_StartCalls == kBehaviourCount;
        DestroyScene(objects);
        state.ResumeTiming();
    }
    CheckResult(started, "Start did not run for every behaviour");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBehaviourCount));
    state.counters["objects/behaviour"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_CoroutineInStart)->Unit(benchmark::kMillisecond);

namespace
{
Ref<IEnumerator> Step()
{
    co_return;
}

// Frames alternate between two triggers: a trigger yielded again while it fires would pass at once.
Ref<IEnumerator> EveryFrame(Ref<Ostrevan::Trigger> even, Ref<Ostrevan::Trigger> odd)
{
    for (;;)
    {
        co_yield Ref<System::Object>(
            Ostrevan::RoutineSet::Of3(Ref<System::Object>(Step()), Ref<System::Object>(Step()), Ref<System::Object>(Step())));
        co_yield Ref<System::Object>(even);
        co_yield Ref<System::Object>(
            Ostrevan::RoutineSet::Of3(Ref<System::Object>(Step()), Ref<System::Object>(Step()), Ref<System::Object>(Step())));
        co_yield Ref<System::Object>(odd);
    }
}
} // namespace

// One routine handle yielding RoutineSet.Of of three nested routines each frame (resumed by a
// trigger, as a frame's resumption would), against BM_NestedRoutinesByHand: the same three nested
// routines stepped directly. Goal: within 3x; the library allocates nothing per frame after warm-up
// (the set comes from the pool, the flattening reuses its stack). Counter: script objects allocated
// per frame after warm-up, counted after the timing; both sides allocate the three nested routines
// themselves, so the library's share is the difference.
void BM_RoutineSetPerFrame(benchmark::State& state)
{
    StartEngine();
    std::vector<GameObject*> host = MakeScene(CoroutineBehaviour::StaticClass());
    Ref<QuarnEngine::Object> owner = ScriptRuntime::Cast<QuarnEngine::Object>(BehaviourOf(host[0])->GetInstance());
    Ref<Ostrevan::Trigger> frames[2] = {ScriptRuntime::New<Ostrevan::Trigger>(), ScriptRuntime::New<Ostrevan::Trigger>()};
    Ref<Ostrevan::RoutineHandle> handle =
        Ostrevan::RoutineHandle::Start(owner, Ref<System::Object>(EveryFrame(frames[0], frames[1])), {});
    size_t frame = 0;
    auto runFrame = [&] {
        frames[frame++ & 1]->Fire(); // one frame's resumption: the next set of three runs inside
        ScriptingReachSafePoint();
    };
    for (auto _ : state)
        runFrame();
    int64_t allocatedBefore = AllocatedScriptObjects();
    for (int i = 0; i < kCountedFrames; ++i)
        runFrame();
    state.counters["objects/frame"] = static_cast<double>(AllocatedScriptObjects() - allocatedBefore) / kCountedFrames;
    CheckResult(handle->get_Status() == Ostrevan::kStatusRunning, "the routine ended");
    handle->Finish();
    DestroyScene(host);
}
BENCHMARK(BM_RoutineSetPerFrame)->Unit(benchmark::kMicrosecond);

void BM_NestedRoutinesByHand(benchmark::State& state)
{
    StartEngine();
    int64_t finished = 0; // steps run to their end
    auto runFrame = [&finished]
    {
        for (int i = 0; i < 3; ++i)
        {
            Ref<IEnumerator> step = Step();
            while (step->MoveNext())
                benchmark::DoNotOptimize(step->GetCurrent());
            ++finished;
        }
        ScriptingReachSafePoint();
    };
    for (auto _ : state)
        runFrame();
    CheckResult(finished == 3 * static_cast<int64_t>(state.iterations()), "a frame did not run its three steps");
    int64_t allocatedBefore = AllocatedScriptObjects();
    for (int i = 0; i < kCountedFrames; ++i)
        runFrame();
    state.counters["objects/frame"] = static_cast<double>(AllocatedScriptObjects() - allocatedBefore) / kCountedFrames;
}
BENCHMARK(BM_NestedRoutinesByHand)->Unit(benchmark::kMicrosecond);
Ref<System::Object> ChainBehaviour::OnInitialize()
{
    RecordDependency(Ref<System::Object>(s_Previous));
    return ExtendedBehaviour::OnInitialize();
}

void ChainBehaviour::OnRefresh()
{
    if (HasFlags(kFullRefreshRunning))
        return;
    ++s_Refreshes;
    if (!s_Direct)
        NotifyChanged();
}

namespace
{
constexpr int32_t kChainLength = 1000;
constexpr int32_t kQueueKeys = 100000;

// The chain's links on game objects made by script code, head first, each initialised and activated.
std::vector<Ref<ChainBehaviour>> MakeChain()
{
    std::vector<Ref<ChainBehaviour>> chain;
    ChainBehaviour::s_Previous = Ref<ChainBehaviour>();
    for (int32_t i = 0; i < kChainLength; ++i)
    {
        Ref<QuarnEngine::GameObject> go = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Link"));
        chain.push_back(go->AddComponent<ChainBehaviour>());
        ChainBehaviour::s_Previous = chain.back();
    }
    ChainBehaviour::s_Previous = Ref<ChainBehaviour>();
    return chain;
}

void DestroyChain(std::vector<Ref<ChainBehaviour>>& chain)
{
    for (Ref<ChainBehaviour>& link : chain)
        QuarnEngine::Object::DestroyImmediate(link->get_gameObject());
    chain.clear();
    ScriptingReachSafePoint();
}

// What a queue gave: every key once a round, each round in ascending order.
struct QueueOrder
{
    int64_t popped = 0;
    bool ascending = true;
    int32_t previous = 0;
    bool first = true;

    void StartRound() { first = true; }
    void Popped(int32_t key)
    {
        benchmark::DoNotOptimize(std::as_const(key));
        ascending = ascending && (first || previous <= key);
        previous = key;
        first = false;
        ++popped;
    }
    void Check(const benchmark::State& state) const
    {
        CheckResult(popped == static_cast<int64_t>(state.iterations()) * kQueueKeys && ascending,
                    "the queue did not give every key back in ascending order");
    }
};

std::vector<int32_t> RandomKeys()
{
    std::mt19937 random(45);
    std::vector<int32_t> keys(kQueueKeys);
    for (int32_t& key : keys)
        key = static_cast<int32_t>(random());
    return keys;
}
} // namespace

// A chain of 1,000 library behaviours, each depending on the previous; one NotifyChanged at the
// head, then one RefreshScheduler.RunDue refreshes the other 999 in order. Counters: ns per refreshed
// behaviour (goal under 1 us) and script objects allocated per pass after warm-up (goal 0), against
// BM_RefreshChainDirect: the same chain's OnRefresh called directly in order.
void BM_RefreshChain(benchmark::State& state)
{
    StartEngine();
    std::vector<Ref<ChainBehaviour>> chain = MakeChain();
    int64_t allocated = 0;
    int64_t passes = 0;
    ChainBehaviour::s_Refreshes = 0;
    for (auto _ : state)
    {
        int64_t before = ScriptRuntime::GetHeapStatistics().liveObjects;
        chain.front()->NotifyChanged();
        Ostrevan::RefreshScheduler::RunDue();
        // Nothing is freed before the safe point, so the growth is what the pass allocated.
        int64_t grown = ScriptRuntime::GetHeapStatistics().liveObjects - before;
        ScriptingReachSafePoint();
        if (passes++ > 0) // after the first pass, the warm-up that fills the pools
            allocated += grown;
    }
    CheckResult(ChainBehaviour::s_Refreshes == static_cast<int64_t>(state.iterations()) * (kChainLength - 1),
                "the change did not reach every link once");
    state.counters["ns_per_refresh"] = benchmark::Counter(static_cast<double>(ChainBehaviour::s_Refreshes),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["objects_per_pass"] = passes > 1 ? static_cast<double>(allocated) / static_cast<double>(passes - 1) : 0.0;
    DestroyChain(chain);
}
BENCHMARK(BM_RefreshChain)->Unit(benchmark::kMicrosecond);

void BM_RefreshChainDirect(benchmark::State& state)
{
    StartEngine();
    std::vector<Ref<ChainBehaviour>> chain = MakeChain();
    ChainBehaviour::s_Direct = true;
    ChainBehaviour::s_Refreshes = 0;
    for (auto _ : state)
    {
        for (size_t i = 1; i < chain.size(); ++i)
            chain[i]->OnRefresh();
        ScriptingReachSafePoint();
    }
    CheckResult(ChainBehaviour::s_Refreshes == static_cast<int64_t>(state.iterations()) * (kChainLength - 1),
                "a direct call did not refresh its link");
    ChainBehaviour::s_Direct = false;
    state.counters["ns_per_refresh"] = benchmark::Counter(static_cast<double>(ChainBehaviour::s_Refreshes),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DestroyChain(chain);
}
BENCHMARK(BM_RefreshChainDirect)->Unit(benchmark::kMicrosecond);

// 100,000 random keys added, then popped until empty, against BM_PriorityQueue: the same with
// std::priority_queue. Goal: within 2x.
void BM_SortedMergeQueue(benchmark::State& state)
{
    StartEngine();
    std::vector<int32_t> keys = RandomKeys();
    Ref<Ostrevan::SortedMergeQueue<int32_t>> queue = ScriptRuntime::New<Ostrevan::SortedMergeQueue<int32_t>>();
    QueueOrder order;
    for (auto _ : state)
    {
        for (int32_t key : keys)
            queue->Add(key);
        order.StartRound();
        while (!queue->IsEmpty())
            order.Popped(queue->Pop());
        ScriptingReachSafePoint();
    }
    order.Check(state);
    state.SetItemsProcessed(state.iterations() * kQueueKeys);
}
BENCHMARK(BM_SortedMergeQueue)->Unit(benchmark::kMillisecond);

void BM_PriorityQueue(benchmark::State& state)
{
    std::vector<int32_t> keys = RandomKeys();
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> queue;
    QueueOrder order;
    for (auto _ : state)
    {
        for (int32_t key : keys)
            queue.push(key);
        order.StartRound();
        while (!queue.empty())
        {
            order.Popped(queue.top());
            queue.pop();
        }
    }
    order.Check(state);
    state.SetItemsProcessed(state.iterations() * kQueueKeys);
}
BENCHMARK(BM_PriorityQueue)->Unit(benchmark::kMillisecond);
} // namespace StandardScriptsBench

int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_BatchInitialisation", "BM_CoroutineInStart", 3.0},
                                 {"BM_RoutineSetPerFrame", "BM_NestedRoutinesByHand", 3.0},
                                 {"BM_RefreshChain", "BM_RefreshChainDirect", kNoBound, 1000.0},
                                 {"BM_SortedMergeQueue", "BM_PriorityQueue", 2.0}});
}
