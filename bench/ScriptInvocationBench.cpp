// Calling a no-argument script method on 10,000 script objects through ScriptingInvocation (the road
// of every behaviour Update), against a direct C++ virtual call of the same method on the same
// objects. Goal: the invocation within 3x of the direct call.
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/ScriptingClass.h"
#include "Runtime/ScriptingBackend/ScriptingGC.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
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

void BM_ScriptingInvocation(benchmark::State& state)
{
    Population& population = GetPopulation();
    for (auto _ : state)
    {
        for (const ScriptRuntime::Ref<BenchBehaviour>& object : population.objects)
        {
            ScriptingInvocation invocation(object.GetObject(), population.update);
            ScriptingExceptionPtr exception = nullptr;
            benchmark::DoNotOptimize(invocation.Invoke(&exception));
        }
    }
    ScriptingReachSafePoint();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjectCount));
}
BENCHMARK(BM_ScriptingInvocation)->Unit(benchmark::kMicrosecond);

void BM_DirectVirtualCall(benchmark::State& state)
{
    Population& population = GetPopulation();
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
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjectCount));
}
BENCHMARK(BM_DirectVirtualCall)->Unit(benchmark::kMicrosecond);
} // namespace ScriptInvocationBench

int main(int argc, char** argv)
{
    PinToOneCore();
    RunStartup(StartupStage::Static);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
