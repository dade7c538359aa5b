// Calling a no-argument script method on 10,000 script objects through ScriptingInvocation (the road
// of every behaviour Update), against a direct C++ virtual call of the same method on the same
// objects. Goal: the invocation within 3x of the direct call. Beside them, delegates of the same
// method: one made from its method record (the typed entry) and one bound to the member function;
// goal: the method-record delegate within 2x of the direct call.
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/ScriptingClass.h"
#include "Runtime/ScriptingBackend/ScriptingGC.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/CheckResult.h"
#include "bench/ScriptInvocationBenchScripts.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace ScriptInvocationBench
{
constexpr size_t kObjectCount = 10000;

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

void BM_ScriptingInvocation(benchmark::State& state)
{
    Population& population = GetPopulation();
    const int64_t before = UpdatesRun(population);
    for (auto _ : state)
    {
        for (const ScriptRuntime::Ref<BenchBehaviour>& object : population.objects)
        {
            ScriptingInvocation invocation(object.GetObject(), population.update);
            ScriptingExceptionPtr exception = nullptr;
            benchmark::DoNotOptimize(invocation.Invoke(&exception));
        }
    }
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
    {
        for (const ScriptRuntime::Ref<BenchBehaviour>& object : population.objects)
        {
            BenchBehaviour* behaviour = object.Get();
            benchmark::DoNotOptimize(behaviour);
            behaviour->Update();
        }
        benchmark::ClobberMemory();
    }
    CheckEveryObjectUpdated(state, population, before);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjectCount));
}
BENCHMARK(BM_DirectVirtualCall)->Unit(benchmark::kMicrosecond);

void RunDelegates(benchmark::State& state, const std::vector<ScriptRuntime::Ref<System::Action<>>>& delegates)
{
    const int64_t before = UpdatesRun(GetPopulation());
    for (auto _ : state)
    {
        for (const ScriptRuntime::Ref<System::Action<>>& action : delegates)
        {
            const System::Action<>* call = action.Get();
            benchmark::DoNotOptimize(call);
            call->Invoke();
        }
        benchmark::ClobberMemory();
    }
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
} // namespace ScriptInvocationBench

int main(int argc, char** argv)
{
    PinToOneCore();
    RunStartup(StartupStage::Static);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
