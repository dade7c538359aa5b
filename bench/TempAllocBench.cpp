// The per-thread temporary allocator for the small scratch blocks engine code takes most: TempAlloc
// through the memory manager's entry points against its peer, the raw stack allocator called
// directly (the floor: what the manager's routing adds is the difference); glibc malloc/free for
// scale. Goal: TempAlloc through the manager within 4x of the raw stack allocator, in both patterns.
//
// Two patterns: one block allocated and released at once, and a batch of 32 blocks of mixed sizes
// (16 to the given maximum) released in reverse order, as a function's scratch memory is.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace TempAllocBench
{
constexpr int kBatch = 32;

struct ManagerTempAlloc
{
    static void* Allocate(size_t size) { return AllocateWithLabel(size, kMemTempAlloc, 16, __FILE__, __LINE__); }
    static void Free(void* ptr) { FreeWithLabel(ptr, kMemTempAlloc); }
};

struct DirectStack
{
    static StackAllocator& Get()
    {
        static StackAllocator stack(1024 * 1024, kMemTempOverflow, "BENCH_STACK");
        return stack;
    }
    static void* Allocate(size_t size) { return Get().Allocate(size, 16); }
    static void Free(void* ptr) { Get().Deallocate(ptr); }
};

struct SystemHeap
{
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* ptr) { free(ptr); }
};

template <class Allocator> void Single(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    uintptr_t last = 0;
    for (auto _ : state)
    {
        void* ptr = Allocator::Allocate(size);
        last = reinterpret_cast<uintptr_t>(ptr); // before DoNotOptimize, as in AllocatorBench's FixedStep
        benchmark::DoNotOptimize(ptr);
        Allocator::Free(ptr);
    }
    CheckAllocatedAddress(last, 16);
    state.SetItemsProcessed(state.iterations());
}

template <class Allocator> void Batch(benchmark::State& state)
{
    const size_t maxSize = static_cast<size_t>(state.range(0));
    size_t sizes[kBatch];
    for (int i = 0; i < kBatch; ++i)
        sizes[i] = 16 + (static_cast<size_t>(i) * 53) % (maxSize - 15);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = Allocator::Allocate(sizes[i]);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            Allocator::Free(blocks[i]);
    }
    CheckAllocated(blocks, kBatch, 16);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
} // namespace TempAllocBench

using namespace TempAllocBench;

BENCHMARK_TEMPLATE(Single, ManagerTempAlloc)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(Single, DirectStack)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(Single, SystemHeap)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(Batch, ManagerTempAlloc)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(Batch, DirectStack)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(Batch, SystemHeap)->Arg(64)->Arg(256);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    return RunBenchmarksOrGoals(argc, argv,
                                {{"Single<ManagerTempAlloc>/64", "Single<DirectStack>/64", 4.0},
                                 {"Batch<ManagerTempAlloc>/64", "Batch<DirectStack>/64", 4.0}});
}
