// Allocation through the memory manager against mimalloc and glibc malloc/free. Goals: the default
// label (AllocateWithLabel) and the global new/delete each within 1.5x of mimalloc on the random
// pattern at 1 and 8 threads, every thread freeing its own blocks, and within 1.3x of glibc on the
// fixed-block pattern at 16, 256 and 4096 bytes.
//
// RandomSizes: each thread keeps 512 live blocks and, per iteration, frees one chosen at random and
// allocates a new one of 16 to 4096 bytes in its place. The slot and size sequences are drawn once
// per thread (the same for every path), so the paths do the same work.
// Fixed: one block of a fixed size allocated and freed at once.
//
// mimalloc is the peer only: its Debian library exports malloc and free too, so linking it would put
// the whole process (glibc's peer rows and the engine's own system blocks) on mimalloc. It is loaded
// with dlopen, its symbols kept local, and only mi_malloc and mi_free are called; the program checks
// that malloc is still glibc's. Without the library the mimalloc rows are absent and --check-goals
// fails. --check-goals times subject and peer by turns (7 rounds, medians of the ratios), the 8-thread
// goals on 8 threads at once: run it under `taskset` on 8 idle cores.
#include "Runtime/Allocator/MemoryManager.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <barrier>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <type_traits>
#include <thread>
#include <vector>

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

// mimalloc's two entry points, found in a library loaded apart from the process's own heap.
struct Mimalloc
{
    using MallocFunction = void* (*)(size_t);
    using FreeFunction = void (*)(void*);
    using InHeapFunction = bool (*)(const void*);
    MallocFunction malloc = nullptr;
    FreeFunction free = nullptr;

    Mimalloc()
    {
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto inHeap = reinterpret_cast<InHeapFunction>(dlsym(library, "mi_is_in_heap_region"));
        malloc = reinterpret_cast<MallocFunction>(dlsym(library, "mi_malloc"));
        free = reinterpret_cast<FreeFunction>(dlsym(library, "mi_free"));
        if (inHeap == nullptr || malloc == nullptr || free == nullptr)
        {
            malloc = nullptr;
            return;
        }
        // The glibc peer and the engine's system blocks must stay on glibc's heap.
        void* fromMimalloc = malloc(64);
        void* fromSystem = std::malloc(64);
        CheckResult(inHeap(fromMimalloc) && !inHeap(fromSystem), "malloc is not glibc's once mimalloc is loaded");
        free(fromMimalloc);
        std::free(fromSystem);
    }
    bool IsLoaded() const { return malloc != nullptr; }
};

const Mimalloc& GetMimalloc()
{
    static const Mimalloc mimalloc;
    return mimalloc;
}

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

struct MimallocHeap
{
    static void* Allocate(size_t size) { return GetMimalloc().malloc(size); }
    static void Free(void* ptr) { GetMimalloc().free(ptr); }
};

// One thread's live blocks of one path and its place in its plan.
template <class Path> struct RandomPattern
{
    const Plan& plan;
    void* live[kLiveBlocks];
    uint32_t step = 0;

    explicit RandomPattern(const Plan& threadPlan) : plan(threadPlan)
    {
        for (uint32_t i = 0; i < kLiveBlocks; ++i)
            live[i] = Path::Allocate(plan.sizes[i]);
    }
    ~RandomPattern()
    {
        for (void* ptr : live)
            Path::Free(ptr);
    }
    RandomPattern(const RandomPattern&) = delete;
    RandomPattern& operator=(const RandomPattern&) = delete;

    void Step()
    {
        const uint32_t slot = plan.slots[step];
        Path::Free(live[slot]);
        live[slot] = Path::Allocate(plan.sizes[step]);
        benchmark::DoNotOptimize(live[slot]);
        step = (step + 1) & (kPlanSteps - 1);
    }
};

template <class Path> void RandomSizes(benchmark::State& state)
{
    if (std::is_same_v<Path, MimallocHeap> && !GetMimalloc().IsLoaded())
    {
        state.SkipWithError("libmimalloc.so.2 is not installed");
        return;
    }
    const Plan plan(state.thread_index());
    {
        RandomPattern<Path> pattern(plan);
        for (auto _ : state)
            pattern.Step();
        CheckAllocated(pattern.live, kLiveBlocks, 16);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Path> void FixedStep(size_t size, uintptr_t& last)
{
    void* ptr = Path::Allocate(size);
    // Taken before DoNotOptimize, which g++ takes to change the pointer: it then cannot move the read
    // past the free.
    last = reinterpret_cast<uintptr_t>(ptr);
    benchmark::DoNotOptimize(ptr);
    Path::Free(ptr);
}

template <class Path> void Fixed(benchmark::State& state)
{
    if (std::is_same_v<Path, MimallocHeap> && !GetMimalloc().IsLoaded())
    {
        state.SkipWithError("libmimalloc.so.2 is not installed");
        return;
    }
    const size_t size = static_cast<size_t>(state.range(0));
    uintptr_t last = 0;
    for (auto _ : state)
        FixedStep<Path>(size, last);
    CheckAllocatedAddress(last, 16);
    state.SetItemsProcessed(state.iterations());
}

// --check-goals: threads that run a pattern together, each on its own blocks, started and awaited
// as one call, so that a round's wall time is one step of every thread at once.
class Crew
{
public:
    explicit Crew(int threads) : m_Start(threads + 1), m_Done(threads + 1)
    {
        for (int t = 0; t < threads; ++t)
            m_Threads.emplace_back([this, t] { Work(t); });
    }
    ~Crew()
    {
        m_Task = nullptr;
        m_Start.arrive_and_wait();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    // Runs task(thread index) on every thread and waits for all.
    void Run(std::function<void(int)> task)
    {
        m_Task = std::move(task);
        m_Start.arrive_and_wait();
        m_Done.arrive_and_wait();
    }

private:
    void Work(int index)
    {
        for (;;)
        {
            m_Start.arrive_and_wait();
            if (!m_Task)
                return;
            m_Task(index);
            m_Done.arrive_and_wait();
        }
    }
    std::barrier<> m_Start;
    std::barrier<> m_Done;
    std::function<void(int)> m_Task;
    std::vector<std::thread> m_Threads;
};

// A goal on Subject and Peer on the random pattern, run by threads threads together, each turn a round of
// steps of every thread at once (microseconds a step per thread). The crew and the blocks live as long as
// the goal: check() ends them, after the turns.
template <class Subject, class Peer> struct RandomGoal
{
    static constexpr uint32_t kSteps = 200000;

    explicit RandomGoal(int threads) : crew(threads)
    {
        plans.reserve(static_cast<size_t>(threads));
        for (int t = 0; t < threads; ++t)
            plans.emplace_back(t);
        subjects.resize(static_cast<size_t>(threads));
        peers.resize(static_cast<size_t>(threads));
        // Each thread makes its own blocks, as it frees them.
        crew.Run(
            [&](int t)
            {
                subjects[t] = std::make_unique<RandomPattern<Subject>>(plans[t]);
                peers[t] = std::make_unique<RandomPattern<Peer>>(plans[t]);
            });
        Time(subjects);
        Time(peers);
    }
    ~RandomGoal()
    {
        crew.Run(
            [&](int t)
            {
                CheckAllocated(subjects[t]->live, kLiveBlocks, 16);
                CheckAllocated(peers[t]->live, kLiveBlocks, 16);
                subjects[t].reset();
                peers[t].reset();
            });
    }
    template <class Patterns> double Time(Patterns& patterns)
    {
        const auto start = std::chrono::steady_clock::now();
        crew.Run([&](int t) {
            for (uint32_t i = 0; i < kSteps; ++i)
                patterns[t]->Step();
        });
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kSteps;
    }
    PairGoal Goal(const char* name, double limit)
    {
        return {std::string(name) + ", " + std::to_string(plans.size()) + " threads", limit,
                [this] { return Time(subjects); }, [this] { return Time(peers); }};
    }

    Crew crew;
    std::vector<Plan> plans;
    std::vector<std::unique_ptr<RandomPattern<Subject>>> subjects;
    std::vector<std::unique_ptr<RandomPattern<Peer>>> peers;
};

int CheckGoals()
{
    constexpr double kRandomGoal = 1.5;
    constexpr double kFixedGoal = 1.3;
    constexpr int kFixedCalls = 200000;
    constexpr int kPairs = 7;
    if (!GetMimalloc().IsLoaded())
    {
        std::fprintf(stderr, "libmimalloc.so.2 is not installed: the mimalloc goals cannot be checked\n");
        return kGoalMissedStatus;
    }
    bool met = true;
    // One crew at a time: each goal's threads and blocks end before the next goal's start.
    for (int threads : {1, 8})
    {
        {
            RandomGoal<LabelledPath, MimallocHeap> labelled(threads);
            met =
                MeetsPairGoals({labelled.Goal("RandomSizes AllocateWithLabel / mimalloc", kRandomGoal)}, kPairs) && met;
        }
        RandomGoal<NewDeletePath, MimallocHeap> newDelete(threads);
        met = MeetsPairGoals({newDelete.Goal("RandomSizes new/delete / mimalloc", kRandomGoal)}, kPairs) && met;
    }
    uintptr_t last = 0;
    std::vector<RatioGoal> fixed;
    for (size_t size : {16, 256, 4096})
    {
        const std::string bytes = ", " + std::to_string(size) + " bytes";
        fixed.push_back({"Fixed AllocateWithLabel / glibc" + bytes, kFixedGoal,
                         [&, size] { FixedStep<LabelledPath>(size, last); },
                         [&, size] { FixedStep<SystemHeap>(size, last); }});
        fixed.push_back({"Fixed new/delete / glibc" + bytes, kFixedGoal,
                         [&, size] { FixedStep<NewDeletePath>(size, last); },
                         [&, size] { FixedStep<SystemHeap>(size, last); }});
    }
    met = MeetsRatioGoals(fixed, kFixedCalls, kPairs) && met;
    CheckAllocatedAddress(last, 16);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace AllocatorBench

using namespace AllocatorBench;

BENCHMARK_TEMPLATE(RandomSizes, LabelledPath)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(RandomSizes, NewDeletePath)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(RandomSizes, MimallocHeap)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(RandomSizes, SystemHeap)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(Fixed, LabelledPath)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_TEMPLATE(Fixed, NewDeletePath)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_TEMPLATE(Fixed, SystemHeap)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_TEMPLATE(Fixed, MimallocHeap)->Arg(16)->Arg(256)->Arg(4096);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
