// Calling a no-argument script method on 10,000 script objects through ScriptingInvocation (the road
// of every behaviour Update), against a direct C++ virtual call of the same method on the same
// objects. Goal: the invocation within 3x of the direct call. Beside them, delegates of the same
// method: one made from its method record (the typed entry) and one bound to the member function;
// goal: the method-record delegate within 2x of the direct call. `--check-goals` times each subject and
// the direct call by turns and answers both goals as the exit status.
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/ScriptInvocationBenchScripts.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ScriptInvocationBench
{
constexpr size_t kObjectCount = 10000;
constexpr double kInvocationGoal = 3.0;
constexpr double kRecordDelegateGoal = 2.0;

struct Population
{
    std::vector<ScriptRuntime::Ref<BenchBehaviour>> objects;
    std::vector<ScriptRuntime::Ref<System::Action<>>> recordDelegates;
    std::vector<ScriptRuntime::Ref<System::Action<>>> boundDelegates;
    ScriptingMethodPtr update = nullptr;

    void Create()
    {
        using namespace ScriptRuntime;
        Initialize();
        RegisterBenchScripts();
        update = ScriptingClassGetMethodByName(BenchBehaviour::StaticClass(), "Update", 0);
        objects.reserve(kObjectCount);
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            if (i % 2 == 0)
                objects.push_back(New<BenchBehaviour>());
            else
                objects.push_back(New<BenchMover>());
            recordDelegates.push_back(System::Action<>::FromMethod(objects.back().GetObject(), update));
            boundDelegates.push_back(System::Action<>::Bind<&BenchBehaviour::Update>(objects.back().Get()));
        }
    }
};

Population& GetPopulation()
{
    static Population* const s_Population = []
    {
        Population* population = new Population();
        population->Create();
        return population;
    }();
    return *s_Population;
}

// The updates every object has run, summed: each call adds one.
int64_t UpdatesRun(const Population& population)
{
    int64_t frames = 0;
    for (const ScriptRuntime::Ref<BenchBehaviour>& object : population.objects)
        frames += object->m_Frames;
    return frames;
}

void CheckEveryObjectUpdated(const benchmark::State& state, const Population& population, int64_t before)
{
    CheckResult(UpdatesRun(population) - before ==
                    static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kObjectCount),
                "not every object's Update ran once an iteration");
}

// One Update of every object through ScriptingInvocation, the record made for each call.
void InvokeEveryObject(const Population& population)
{
    for (const ScriptRuntime::Ref<BenchBehaviour>& object : population.objects)
    {
        ScriptingInvocation invocation(object.GetObject(), population.update);
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}

// One Update of every object by a C++ virtual call.
void CallEveryObject(const Population& population)
{
    for (const ScriptRuntime::Ref<BenchBehaviour>& object : population.objects)
    {
        BenchBehaviour* behaviour = object.Get();
        benchmark::DoNotOptimize(behaviour);
        behaviour->Update();
    }
    benchmark::ClobberMemory();
}

// One Update of every object through its delegate.
void RunEveryDelegate(const std::vector<ScriptRuntime::Ref<System::Action<>>>& delegates)
{
    for (const ScriptRuntime::Ref<System::Action<>>& action : delegates)
    {
        const System::Action<>* call = action.Get();
        benchmark::DoNotOptimize(call);
        call->Invoke();
    }
    benchmark::ClobberMemory();
}

void BM_ScriptingInvocation(benchmark::State& state)
{
    Population& population = GetPopulation();
    const int64_t before = UpdatesRun(population);
    for (auto _ : state)
        InvokeEveryObject(population);
    CheckEveryObjectUpdated(state, population, before);
    ScriptingReachSafePoint();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjectCount));
}
BENCHMARK(BM_ScriptingInvocation)->Unit(benchmark::kMicrosecond);

void BM_DirectVirtualCall(benchmark::State& state)
{
    Population& population = GetPopulation();
    const int64_t before = UpdatesRun(population);
    for (auto _ : state)
        CallEveryObject(population);
    CheckEveryObjectUpdated(state, population, before);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjectCount));
}
BENCHMARK(BM_DirectVirtualCall)->Unit(benchmark::kMicrosecond);

void RunDelegates(benchmark::State& state, const std::vector<ScriptRuntime::Ref<System::Action<>>>& delegates)
{
    const int64_t before = UpdatesRun(GetPopulation());
    for (auto _ : state)
        RunEveryDelegate(delegates);
    CheckEveryObjectUpdated(state, GetPopulation(), before);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(delegates.size()));
}

void BM_MethodRecordDelegate(benchmark::State& state)
{
    RunDelegates(state, GetPopulation().recordDelegates);
}
BENCHMARK(BM_MethodRecordDelegate)->Unit(benchmark::kMicrosecond);

void BM_BoundDelegate(benchmark::State& state)
{
    RunDelegates(state, GetPopulation().boundDelegates);
}
BENCHMARK(BM_BoundDelegate)->Unit(benchmark::kMicrosecond);

// The goals: each subject's walk against the direct calls' walk, by turns, 7 repetitions of 9 rounds.
int CheckGoals()
{
    Population& population = GetPopulation();
    const int64_t before = UpdatesRun(population);
    int64_t walks = 0;
    const auto direct = [&]
    {
        CallEveryObject(population);
        ++walks;
    };
    const bool met = MeetsRatioGoals({{"ScriptingInvocation, a walk / the direct call", kInvocationGoal,
                                       [&]
                                       {
                                           InvokeEveryObject(population);
                                           ++walks;
                                       },
                                       direct},
                                      {"method-record delegate, a walk / the direct call", kRecordDelegateGoal,
                                       [&]
                                       {
                                           RunEveryDelegate(population.recordDelegates);
                                           ++walks;
                                       },
                                       direct}},
                                     20, kMinimumPairs);
    CheckResult(UpdatesRun(population) - before == walks * static_cast<int64_t>(kObjectCount),
                "not every object's Update ran once a walk");
    ScriptingReachSafePoint();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ScriptInvocationBench

int main(int argc, char** argv)
{
    PinToOneCore();
    RunStartup(StartupStage::Static);
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return ScriptInvocationBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
