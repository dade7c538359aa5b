// Allocation through the memory manager against plain malloc/free, for sizes engine code uses most.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Misc/EngineStartup.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

static void BM_AllocateWithLabel(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* p = AllocateWithLabel(size, kMemDefault, 16, __FILE__, __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, kMemDefault);
    }
}
BENCHMARK(BM_AllocateWithLabel)->Arg(16)->Arg(256)->Arg(4096);

static void BM_Malloc(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* p = malloc(size);
        benchmark::DoNotOptimize(p);
        free(p);
    }
}
BENCHMARK(BM_Malloc)->Arg(16)->Arg(256)->Arg(4096);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
