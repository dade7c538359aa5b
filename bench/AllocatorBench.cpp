// Allocation through the memory manager against glibc malloc/free. Goals: the default label
// (AllocateWithLabel) and the global new/delete each within 1.3x of malloc/free on one thread and
// within 2x with 8 threads, every thread freeing its own blocks.
//
// RandomSizes: each thread keeps 512 live blocks and, per iteration, frees one chosen at random and
// allocates a new one of 16 to 4096 bytes in its place. The slot and size sequences are drawn once
// per thread (the same for every path), so the three paths do the same work.
// Fixed: one block of a fixed size allocated and freed at once.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "bench/CheckResult.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>

namespace AllocatorBench
{
constexpr uint32_t kLiveBlocks = 512;
constexpr uint32_t kPlanSteps = 8192; // a power of two
constexpr uint32_t kMinSize = 16;
constexpr uint32_t kMaxSize = 4096;

struct Plan
{
    uint16_t slots[kPlanSteps];
    uint16_t sizes[kPlanSteps];

    explicit Plan(int threadIndex)
    {
        std::mt19937 random(1234u + static_cast<uint32_t>(threadIndex));
        std::uniform_int_distribution<uint32_t> slot(0, kLiveBlocks - 1), size(kMinSize, kMaxSize);
        for (uint32_t i = 0; i < kPlanSteps; ++i)
        {
            slots[i] = static_cast<uint16_t>(slot(random));
            sizes[i] = static_cast<uint16_t>(size(random));
        }
    }
};

struct LabelledPath
{
    static void* Allocate(size_t size) { return AllocateWithLabel(size, kMemDefault, 16, __FILE__, __LINE__); }
    static void Free(void* ptr) { FreeWithLabel(ptr, kMemDefault); }
};

struct NewDeletePath
{
    static void* Allocate(size_t size) { return ::operator new(size); }
    static void Free(void* ptr) { ::operator delete(ptr); }
};

struct SystemHeap
{
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* ptr) { free(ptr); }
};

template <class Path> void RandomSizes(benchmark::State& state)
{
    const Plan plan(state.thread_index());
    void* live[kLiveBlocks];
    for (uint32_t i = 0; i < kLiveBlocks; ++i)
        live[i] = Path::Allocate(plan.sizes[i]);
    uint32_t step = 0;
    for (auto _ : state)
    {
        const uint32_t slot = plan.slots[step];
        Path::Free(live[slot]);
        live[slot] = Path::Allocate(plan.sizes[step]);
        benchmark::DoNotOptimize(live[slot]);
        step = (step + 1) & (kPlanSteps - 1);
    }
    CheckAllocated(live, kLiveBlocks, 16);
    for (void* ptr : live)
        Path::Free(ptr);
    state.SetItemsProcessed(state.iterations());
}

template <class Path> void Fixed(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    void* last = nullptr;
    for (auto _ : state)
    {
        void* ptr = Path::Allocate(size);
        benchmark::DoNotOptimize(ptr);
        last = ptr;
        Path::Free(ptr);
    }
    CheckAllocated(&last, 1, 16);
    state.SetItemsProcessed(state.iterations());
}
} // namespace AllocatorBench

using namespace AllocatorBench;

BENCHMARK_TEMPLATE(RandomSizes, LabelledPath)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK_TEMPLATE(RandomSizes, NewDeletePath)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK_TEMPLATE(RandomSizes, SystemHeap)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK_TEMPLATE(Fixed, LabelledPath)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_TEMPLATE(Fixed, NewDeletePath)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_TEMPLATE(Fixed, SystemHeap)->Arg(16)->Arg(256)->Arg(4096);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
