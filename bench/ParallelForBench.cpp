// A parallel sum of 10 million floats: the engine's parallel-for (jobs claiming sub-ranges from a
// shared cursor, the waiting thread helping) against oneTBB's parallel_reduce, in the same
// process, at 1 to 8 threads. The goal: our time no more than TBB's at 2, 4 and 8 threads, on as
// many idle cores (`taskset -c 4-11 build/bench/bench/ParallelForBench --check-goals`).
// `--check-goals` times the two by turns at each of those counts (medians of interleaved rounds,
// wall time) and exits 1 when a goal is missed.
//
// Argument: threads. Ours: a queue of threads - 1 workers plus the thread that waits; TBB: its
// arena limited to that many threads. Both sum every range with the same loop.
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/ParallelFor.h"
#include "Startup/EngineStartup.h"
#include "bench/SummedFloats.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_reduce.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ParallelForBenchImpl
{
constexpr size_t kItems = 10000000;
// Claims and TBB's ranges stop splitting below this: a few microseconds of summing.
constexpr size_t kGrain = 16384;

const std::vector<float>& Data()
{
    return SummedFloats<kItems>();
}

// Four running sums, so the additions do not all wait on one another; in double, so that a range
// of any length (TBB may leave millions of items in one) sums to the same within rounding.
double SumRange(const float* data, size_t begin, size_t end)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    size_t i = begin;
    for (; i + 4 <= end; i += 4)
    {
        s0 += data[i];
        s1 += data[i + 1];
        s2 += data[i + 2];
        s3 += data[i + 3];
    }
    for (; i < end; ++i)
        s0 += data[i];
    return (s0 + s1) + (s2 + s3);
}

// One partial sum per job, each on its own cache line.
struct alignas(64) PartialSum
{
    double value = 0.0;
};

struct SumJob
{
    const float* data = nullptr;
    PartialSum partials[kMaxParallelForJobs];
};

void SumClaim(void* userData, unsigned jobIndex, size_t begin, size_t end)
{
    SumJob* job = static_cast<SumJob*>(userData);
    job->partials[jobIndex].value += SumRange(job->data, begin, end);
}

// TBB's reduction body: split bodies start from zero, joins add.
struct TbbSum
{
    explicit TbbSum(const float* data) : data(data) {}
    TbbSum(TbbSum& other, tbb::split) : data(other.data) {}
    void operator()(const tbb::blocked_range<size_t>& range) { sum += SumRange(data, range.begin(), range.end()); }
    void join(const TbbSum& other) { sum += other.sum; }

    const float* data;
    double sum = 0.0;
};

bool IsRightSum(double sum)
{
    // The sum is near 5 million; summing in another order changes it by far less than the 8,000 or
    // so that one range of 16,384 items left out would take away.
    static const double s_Expected = [] {
        double total = 0.0;
        for (float value : Data())
            total += value;
        return total;
    }();
    return std::fabs(sum - s_Expected) < 1.0;
}

// One parallel sum each way; the queue has threads - 1 workers, TBB's limit is set by the caller.
double QuarnSum(JobQueue& queue)
{
    SumJob job;
    job.data = Data().data();
    ParallelForJobData shared;
    JobFence fence = ScheduleParallelFor(queue, shared, &SumClaim, &job, kItems, kGrain, JobFence(), 0);
    queue.WaitForFence(fence, kSyncFenceHelp);
    double sum = 0.0;
    for (const PartialSum& partial : job.partials)
        sum += partial.value;
    return sum;
}

double TbbParallelSum()
{
    TbbSum body(Data().data());
    tbb::parallel_reduce(tbb::blocked_range<size_t>(0, kItems, kGrain), body);
    return body.sum;
}

int CheckGoals()
{
    constexpr double kGoal = 1.0;
    constexpr int kCalls = 5;
    // Many pairs: at 2 threads the sum is bound by memory bandwidth, which the machine's other work shares.
    constexpr int kPairs = 15;
    bool met = true;
    for (int threads : {2, 4, 8})
    {
        JobQueue queue(threads - 1, 65536, -1, 0, "Bench", "Worker");
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
        double ours = 0.0, tbb = 0.0;
        met = MeetsRatioGoals({{std::to_string(threads) + " threads: job queue / oneTBB", kGoal,
                                [&] { ours = QuarnSum(queue); }, [&] { tbb = TbbParallelSum(); }}},
                              kCalls, kPairs) &&
              met;
        CheckResult(IsRightSum(ours) && IsRightSum(tbb), "wrong sum");
    }
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ParallelForBenchImpl

using namespace ParallelForBenchImpl;

static void BM_QuarnParallelSum(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    JobQueue queue(threads - 1, 65536, -1, 0, "Bench", "Worker");
    double sum = 0.0;
    for (auto _ : state)
        sum = QuarnSum(queue);
    // The last sum is checked, so no pass can be optimised away. (benchmark::DoNotOptimize on a
    // double came out wrong here with g++ 12.)
    CheckResult(IsRightSum(sum), "wrong sum");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kItems));
}

static void BM_TbbParallelSum(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
    double sum = 0.0;
    for (auto _ : state)
        sum = TbbParallelSum();
    CheckResult(IsRightSum(sum), "wrong sum");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kItems));
}

#define PARALLEL_SUM_ARGUMENTS ->DenseRange(1, 8)->UseRealTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_QuarnParallelSum) PARALLEL_SUM_ARGUMENTS;
BENCHMARK(BM_TbbParallelSum) PARALLEL_SUM_ARGUMENTS;
#undef PARALLEL_SUM_ARGUMENTS

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    Data();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
