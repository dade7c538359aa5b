// Work split as engine code splits it (BlockRange.h: min(2 x workers + 2, 16) blocks) and run as one
// for-each group on the engine's job queue, the waiting thread helping, against the same blocks run
// one after another on one thread and against oneTBB's parallel_for over the same blocks (one task a
// block), in the same process. The work: a sum over 8 million floats, each block summing its range
// into its own partial (a running sum, so a block's time is its length). The sides and the goal: at
// Sides.
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/SummedFloats.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace BlockSplitBenchImpl
{
constexpr size_t kItems = 8000000;

const std::vector<float>& Data()
{
    return SummedFloats<kItems>();
}

// The blocks engine code makes for this many workers, and one partial sum each on its own cache line.
struct alignas(64) Partial
{
    double value = 0.0;
};

struct Split
{
    explicit Split(int workers)
    {
        const size_t blocks = std::min<size_t>(2 * static_cast<size_t>(workers) + 2, kMaxBlockRanges);
        count = SplitIntoBlockRanges(ranges, kItems, blocks);
    }
    BlockRange ranges[kMaxBlockRanges];
    size_t count = 0;
    Partial partials[kMaxBlockRanges];
    const float* data = Data().data();

    // One block's sum, one add at a time: the block's time grows with its length alone.
    void SumBlock(size_t block)
    {
        const BlockRange& range = ranges[block];
        double sum = 0.0;
        for (size_t i = range.m_StartIndex; i < range.m_StartIndex + range.m_RangeSize; ++i)
            sum += data[i];
        partials[block].value = sum;
    }
    // The partials in block order, so every side adds them alike.
    double Total() const
    {
        double total = 0.0;
        for (size_t block = 0; block < count; ++block)
            total += partials[block].value;
        return total;
    }
};

void SumJob(void* userData, unsigned block)
{
    static_cast<Split*>(userData)->SumBlock(block);
}

// Argument: threads. Ours: a queue of threads - 1 workers plus the thread that waits, over the split
// for that many workers; TBB: an arena of that many threads over the same split; the serial peer runs
// the same split. Goal: 4 blocks on 2 threads in at most 0.6x the serial time (run pinned to two
// cores: `taskset -c 2,3 build/bench/bench/BlockSplitBench`). `--check-goals` times the job queue and
// oneTBB each by turns with the serial peer over 9 pairs (the median ratio) and exits 1 when the goal is
// missed.
//
// The three sides, each one call over its split.
struct Sides
{
    explicit Sides(int threads)
        : split(threads - 1), queue(std::make_unique<JobQueue>(threads - 1, 65536, -1, 0, "Bench", "Worker")), arena(threads)
    {
        Serial();
        expected = split.Total();
    }
    void Serial()
    {
        for (size_t block = 0; block < split.count; ++block)
            split.SumBlock(block);
    }
    void Ours()
    {
        const JobFence fence = queue->ScheduleJobForEachDepends(&SumJob, &split, static_cast<uint32_t>(split.count), nullptr,
                                                                JobFence(), 0);
        queue->WaitForFence(fence, kSyncFenceHelp);
    }
    void Tbb()
    {
        arena.execute([this] {
            tbb::parallel_for(tbb::blocked_range<size_t>(0, split.count, 1),
                              [this](const tbb::blocked_range<size_t>& blocks) {
                                  for (size_t block = blocks.begin(); block != blocks.end(); ++block)
                                      split.SumBlock(block);
                              },
                              tbb::simple_partitioner());
        });
    }
    // Whether the last call summed every block.
    bool IsRight()
    {
        const bool right = split.Total() == expected;
        for (Partial& partial : split.partials)
            partial.value = 0.0;
        return right;
    }

    Split split;
    double expected = 0.0; // the serial sum of this split's partials, in block order
    std::unique_ptr<JobQueue> queue;
    tbb::task_arena arena;
};

template <void (Sides::*Side)()> void Run(benchmark::State& state)
{
    Sides sides(static_cast<int>(state.range(0)));
    for (auto _ : state)
        (sides.*Side)();
    CheckResult(sides.IsRight(), "a block was not summed");
    state.counters["blocks"] = static_cast<double>(sides.split.count);
}

// Microseconds of one call, over a batch of calls.
template <class Call> double TimeCall(Call call, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
}

int CheckGoals()
{
    constexpr int kRounds = 9;
    constexpr int kCalls = 20;
    constexpr double kGoal = 0.6;
    Sides sides(2);
    bool right = true;
    for (void (Sides::*side)() : {&Sides::Serial, &Sides::Ours, &Sides::Tbb})
    {
        (sides.*side)();
        right = sides.IsRight() && right;
    }
    // Each side by turns with the serial peer, so that a change in the machine's load falls on both alike.
    const auto serial = [&] { return TimeCall([&] { sides.Serial(); }, kCalls); };
    const std::string blocks = std::to_string(sides.split.count) + " blocks on 2 threads";
    const bool met = MeetsPairGoals(
        {{blocks + ", job queue / serial", kGoal, [&] { return TimeCall([&] { sides.Ours(); }, kCalls); }, serial},
         {blocks + ", oneTBB / serial", kNoBound, [&] { return TimeCall([&] { sides.Tbb(); }, kCalls); }, serial}},
        kRounds);
    right = sides.IsRight() && right;
    CheckResult(right, "a side did not sum every block");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace BlockSplitBenchImpl

using namespace BlockSplitBenchImpl;

static void BM_BlocksSerial(benchmark::State& state)
{
    Run<&Sides::Serial>(state);
}
static void BM_BlocksJobQueue(benchmark::State& state)
{
    Run<&Sides::Ours>(state);
}
static void BM_BlocksTbb(benchmark::State& state)
{
    Run<&Sides::Tbb>(state);
}

// 1 thread (no workers): 2 blocks; 2 threads: 4; 4 threads: 8; 8 threads: 16.
#define BLOCK_SPLIT_ARGUMENTS ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_BlocksSerial) BLOCK_SPLIT_ARGUMENTS;
BENCHMARK(BM_BlocksJobQueue) BLOCK_SPLIT_ARGUMENTS;
BENCHMARK(BM_BlocksTbb) BLOCK_SPLIT_ARGUMENTS;
#undef BLOCK_SPLIT_ARGUMENTS

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    Data();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
