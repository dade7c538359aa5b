// The standard script library's action queue handing work from worker threads to the main thread,
// against its peers, in one binary. Four worker threads (attached to the script runtime, started for
// each iteration) queue 1,000,000 actions, 250,000 each, every one a new callable that marks its own
// slot, while the main thread runs the queue every millisecond until every action ran. Each runs
// twice: with every action made by its worker as it queues it (argument 0, script code queueing a
// lambda), and with the actions made before the timing and kept until after it (argument 1: the
// queue's own work). Counter: per_action, the seconds per action end to end (wall time over the
// actions). Goal: BM_ActionQueue within 2x of BM_MutexVectorPeer. After its timing each checks that
// every action ran exactly once and fails otherwise.
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Libraries/StandardScripts/Threading/ActionQueue.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/QuarnSynchronizationContext.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ActionQueueBench
{
using ScriptRuntime::Ref;

constexpr int kWorkers = 4;
constexpr int kPerWorker = 250000;
constexpr int kActions = kWorkers * kPerWorker;
constexpr auto kTurn = std::chrono::milliseconds(1);

namespace
{
// Each action's slot: how often it ran (main thread only).
std::vector<uint8_t> g_Hits(kActions);

// The queue the peer measures: ActionQueue's algorithm over the standard library.
class MutexVectorQueue
{
public:
    void Enqueue(std::function<void()> action)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Pending.push_back(std::move(action));
    }
    void Process()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Pending.empty())
                return;
            m_Pending.swap(m_Running);
            m_Pending.clear();
        }
        for (std::function<void()>& action : m_Running)
            action();
    }

private:
    std::mutex m_Lock;
    std::vector<std::function<void()>> m_Pending; // guarded by m_Lock
    std::vector<std::function<void()>> m_Running; // main thread
};

// One run: each worker calls prepare(worker) first, outside the timing, then enqueue(index) for its share
// while the main thread calls process() every turn, and once more after the last worker finished.
template <class Prepare, class Enqueue, class Process>
void RunOnce(benchmark::State& state, Prepare prepare, Enqueue enqueue, Process process, bool attach)
{
    state.PauseTiming();
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(
            [&, w]
            {
                if (attach)
                    ScriptRuntime::AttachCurrentThread();
                prepare(w);
                ready.fetch_add(1);
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < kPerWorker; ++i)
                    enqueue(w * kPerWorker + i);
                if (attach)
                    ScriptRuntime::DrainDeferredReleases();
                finished.fetch_add(1);
            });
    while (ready.load() != kWorkers)
        std::this_thread::yield();
    state.ResumeTiming();
    go = true;
    for (;;)
    {
        bool allQueued = finished.load() == kWorkers; // read first: what they queued before it runs below
        process();
        if (allQueued)
            break;
        std::this_thread::sleep_for(kTurn);
    }
    for (std::thread& worker : workers)
        worker.join();
}

// Resets the slots before an iteration, outside the timing.
void ResetHits(benchmark::State& state)
{
    state.PauseTiming();
    std::fill(g_Hits.begin(), g_Hits.end(), uint8_t{0});
    state.ResumeTiming();
}

// Fails the program unless every action of the last iteration ran exactly once.
void CheckHits(benchmark::State& state)
{
    const auto wrong = std::find_if(g_Hits.begin(), g_Hits.end(), [](uint8_t hits) { return hits != 1; });
    const std::string what = wrong == g_Hits.end() ? std::string()
                                                   : "action " + std::to_string(wrong - g_Hits.begin()) + " ran " +
                                                         std::to_string(*wrong) + " times";
    CheckResult(wrong == g_Hits.end(), what.c_str());
    // Seconds per action (printed with its unit prefix: "95n" is 95 ns).
    state.counters["per_action"] =
        benchmark::Counter(kActions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void StartRuntime()
{
    static const bool s_Started = []
    {
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        Ostrevan::RegisterStandardScripts();
        return true;
    }();
    (void)s_Started;
}
} // namespace

// ActionQueue.Enqueue of a new parameterless delegate (a closure, as script code's lambdas are),
// ActionQueue.Process, and the runtime's release of what ran at the end of each turn.
//
// Argument 0: each worker makes its actions as it queues them (script code queueing a lambda); 1: the
// workers made them before the timing and they live until after it, so only the queue's own work is timed
// (made on their workers: a count another thread changes first costs that thread a barrier).
void BM_ActionQueue(benchmark::State& state)
{
    StartRuntime();
    const bool premade = state.range(0) != 0;
    for (auto _ : state)
    {
        ResetHits(state);
        std::vector<Ref<Ostrevan::SimpleCallback>> made(kActions);
        Ref<Ostrevan::ActionQueue> queue = ScriptRuntime::New<Ostrevan::ActionQueue>();
        RunOnce(
            state,
            [&](int worker)
            {
                for (int i = worker * kPerWorker; premade && i < (worker + 1) * kPerWorker; ++i)
                    made[i] = Ostrevan::SimpleCallback::FromLambda([i] { ++g_Hits[i]; });
            },
            [&](int index) {
                queue->Enqueue(premade ? made[index]
                                       : Ostrevan::SimpleCallback::FromLambda([index] { ++g_Hits[index]; }));
            },
            [&]
            {
                queue->Process();
                ScriptRuntime::DrainDeferredReleases(); // the end of the main thread's turn
            },
            true);
        state.PauseTiming();
        queue = nullptr;
        made.clear();
        ScriptRuntime::DrainDeferredReleases();
        state.ResumeTiming();
    }
    CheckHits(state);
}

// A std::vector of std::function behind a std::mutex, swapped with a second vector the way
// ActionQueue swaps its lists.
void BM_MutexVectorPeer(benchmark::State& state)
{
    const bool premade = state.range(0) != 0;
    for (auto _ : state)
    {
        ResetHits(state);
        std::vector<std::function<void()>> made(kActions);
        auto queue = std::make_unique<MutexVectorQueue>();
        RunOnce(
            state,
            [&](int worker)
            {
                for (int i = worker * kPerWorker; premade && i < (worker + 1) * kPerWorker; ++i)
                    made[i] = [i] { ++g_Hits[i]; };
            },
            [&](int index)
            {
                if (premade)
                    queue->Enqueue(made[index]);
                else
                    queue->Enqueue([index] { ++g_Hits[index]; });
            },
            [&] { queue->Process(); }, false);
        state.PauseTiming();
        queue.reset();
        made.clear();
        state.ResumeTiming();
    }
    CheckHits(state);
}

// The engine's QuarnSynchronizationContext.Post of a new callback and its drain (Exec), measured
// beside them.
void BM_SynchronizationContextPost(benchmark::State& state)
{
    StartRuntime();
    using System::Threading::SendOrPostCallback;
    const bool premade = state.range(0) != 0;
    for (auto _ : state)
    {
        ResetHits(state);
        std::vector<Ref<SendOrPostCallback>> made(kActions);
        Ref<QuarnEngine::QuarnSynchronizationContext> context =
            ScriptRuntime::New<QuarnEngine::QuarnSynchronizationContext>(
                System::Environment::get_CurrentManagedThreadId());
        RunOnce(
            state,
            [&](int worker)
            {
                for (int i = worker * kPerWorker; premade && i < (worker + 1) * kPerWorker; ++i)
                    made[i] = SendOrPostCallback::FromLambda([i](Ref<System::Object>) { ++g_Hits[i]; });
            },
            [&](int index)
            {
                context->Post(premade
                                  ? made[index]
                                  : SendOrPostCallback::FromLambda([index](Ref<System::Object>) { ++g_Hits[index]; }),
                              Ref<System::Object>());
            },
            [&]
            {
                context->Exec();
                ScriptRuntime::DrainDeferredReleases();
            },
            true);
        state.PauseTiming();
        context = nullptr;
        made.clear();
        ScriptRuntime::DrainDeferredReleases();
        state.ResumeTiming();
    }
    CheckHits(state);
}
} // namespace ActionQueueBench

BENCHMARK(ActionQueueBench::BM_ActionQueue)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(ActionQueueBench::BM_MutexVectorPeer)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(ActionQueueBench::BM_SynchronizationContextPost)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv)
{
    return RunBenchmarksOrGoals(argc, argv,
                                {{"ActionQueueBench::BM_ActionQueue/0/iterations:3/real_time",
                                  "ActionQueueBench::BM_MutexVectorPeer/0/iterations:3/real_time", 2.0},
                                 {"ActionQueueBench::BM_ActionQueue/1/iterations:3/real_time",
                                  "ActionQueueBench::BM_MutexVectorPeer/1/iterations:3/real_time", 2.0}},
                                7);
}
