// 100,000 tiny jobs in groups with dependencies: the engine's job queue against oneTBB's task_group
// doing the same work in the same process. The groups form chains; every job of a group reads what
// the same job of the previous group in its chain wrote, so a group may start only after its
// predecessor has finished. The target: our time no more than TBB's.
//
// Arguments: jobs per group, chains. Both sides use every processor: our main queue's workers (one
// per processor but one) plus the main thread helping while it waits; TBB's default arena.
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace JobsBenchImpl
{
constexpr int kTotalJobs = 100000;

// One group's slice of the data: it writes 'out' and reads its predecessor's slice.
struct GroupSlice
{
    uint32_t* out = nullptr;
    const uint32_t* in = nullptr;  // null for the first group of a chain
};

inline void TinyJob(const GroupSlice& slice, unsigned index)
{
    const uint32_t previous = slice.in != nullptr ? slice.in[index] : index;
    slice.out[index] = previous * 2654435761u + 1u;
}

struct Workload
{
    Workload(int jobsPerGroup, int chains)
        : jobsPerGroup(jobsPerGroup), chains(chains), groupsPerChain(kTotalJobs / (jobsPerGroup * chains)),
          data(static_cast<size_t>(kTotalJobs)), slices(static_cast<size_t>(chains * groupsPerChain))
    {
        for (int chain = 0; chain < chains; ++chain)
        {
            for (int step = 0; step < groupsPerChain; ++step)
            {
                GroupSlice& slice = slices[Group(chain, step)];
                slice.out = &data[static_cast<size_t>(Group(chain, step)) * jobsPerGroup];
                slice.in = step > 0 ? slices[Group(chain, step - 1)].out : nullptr;
            }
        }
    }

    int Group(int chain, int step) const { return chain * groupsPerChain + step; }

    // Every slot of the last group of each chain holds the value the chain of steps produces.
    bool IsCorrect() const
    {
        for (int chain = 0; chain < chains; ++chain)
        {
            const uint32_t* last = slices[Group(chain, groupsPerChain - 1)].out;
            for (int index = 0; index < jobsPerGroup; ++index)
            {
                uint32_t value = static_cast<uint32_t>(index);
                for (int step = 0; step < groupsPerChain; ++step)
                    value = value * 2654435761u + 1u;
                if (last[index] != value)
                    return false;
            }
        }
        return true;
    }

    void Clear() { std::fill(data.begin(), data.end(), 0u); }

    int jobsPerGroup;
    int chains;
    int groupsPerChain;
    std::vector<uint32_t> data;
    std::vector<GroupSlice> slices;
};

void QuarnJob(void* userData, unsigned index)
{
    TinyJob(*static_cast<const GroupSlice*>(userData), index);
}

// TBB's task_group has no fences: a group's last job spawns the next group of its chain.
struct TbbGroup
{
    const GroupSlice* slice = nullptr;
    int jobCount = 0;
    std::atomic<int> remaining{0};
    TbbGroup* next = nullptr;
};

void SpawnTbbGroup(tbb::task_group& tasks, TbbGroup* group)
{
    for (int index = 0; index < group->jobCount; ++index)
    {
        tasks.run([&tasks, group, index] {
            TinyJob(*group->slice, static_cast<unsigned>(index));
            if (group->remaining.fetch_sub(1, std::memory_order_acq_rel) == 1 && group->next != nullptr)
                SpawnTbbGroup(tasks, group->next);
        });
    }
}
} // namespace JobsBenchImpl

using namespace JobsBenchImpl;

static void BM_QuarnJobQueue(benchmark::State& state)
{
    Workload workload(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<JobFence> tails(static_cast<size_t>(workload.chains));
    // How long the scheduling thread takes to hand out every group, before it waits.
    double scheduleSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int chain = 0; chain < workload.chains; ++chain)
        {
            JobFence previous;
            for (int step = 0; step < workload.groupsPerChain; ++step)
            {
                JobFence fence;
                ScheduleJobForEachDepends(fence, &QuarnJob, &workload.slices[workload.Group(chain, step)],
                                          static_cast<uint32_t>(workload.jobsPerGroup), nullptr, previous);
                previous = fence;
            }
            tails[chain] = previous;
        }
        scheduleSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        SyncFences(tails.data(), static_cast<uint32_t>(tails.size()));
    }
    CheckResult(workload.IsCorrect(), "wrong results");
    state.SetItemsProcessed(state.iterations() * kTotalJobs);
    state.counters["workers"] = GetJobWorkerCount();
    state.counters["schedule_ms"] = scheduleSeconds * 1000.0 / static_cast<double>(state.iterations());
}

static void BM_TbbTaskGroup(benchmark::State& state)
{
    Workload workload(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<TbbGroup> groups(workload.slices.size());
    for (int chain = 0; chain < workload.chains; ++chain)
    {
        for (int step = 0; step < workload.groupsPerChain; ++step)
        {
            TbbGroup& group = groups[workload.Group(chain, step)];
            group.slice = &workload.slices[workload.Group(chain, step)];
            group.jobCount = workload.jobsPerGroup;
            group.next = step + 1 < workload.groupsPerChain ? &groups[workload.Group(chain, step + 1)] : nullptr;
        }
    }
    for (auto _ : state)
    {
        for (TbbGroup& group : groups)
            group.remaining.store(group.jobCount, std::memory_order_relaxed);
        tbb::task_group tasks;
        for (int chain = 0; chain < workload.chains; ++chain)
            SpawnTbbGroup(tasks, &groups[workload.Group(chain, 0)]);
        tasks.wait();
    }
    CheckResult(workload.IsCorrect(), "wrong results");
    state.SetItemsProcessed(state.iterations() * kTotalJobs);
}

// {jobs per group, chains}: 1,000 groups of 100 in 10 chains; 10,000 groups of 10 in 10 chains;
// one chain of 1,000 groups of 100, where every group waits for the one before.
#define JOBS_BENCH_ARGUMENTS ->Args({100, 10})->Args({10, 10})->Args({100, 1})->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_QuarnJobQueue) JOBS_BENCH_ARGUMENTS;
BENCHMARK(BM_TbbTaskGroup) JOBS_BENCH_ARGUMENTS;
#undef JOBS_BENCH_ARGUMENTS

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    CreateJobQueue("Job", "Worker", -1);
    const int result =
        RunBenchmarksOrGoals(argc, argv,
                             {{"BM_QuarnJobQueue/10/10/real_time", "BM_TbbTaskGroup/10/10/real_time", 1.0},
                              {"BM_QuarnJobQueue/100/1/real_time", "BM_TbbTaskGroup/100/1/real_time", 1.0},
                              {"BM_QuarnJobQueue/100/10/real_time", "BM_TbbTaskGroup/100/10/real_time", 1.0}});
    DestroyJobQueue();
    return result;
}
