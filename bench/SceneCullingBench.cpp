// Scene culling of 100,000 nodes (seeded random layers, bounds, distances, disabled and shadows-only
// flags) on the engine's job queue with 7 workers, the main thread waiting and helping, against the
// culling tests' plain single-threaded oracle over the same arrays, in the same process. Goals: the
// jobs' wall time at most 0.4x the oracle's, and their CPU time summed over the process's threads at
// most 1.2x the oracle's (splitting may not cost much more work than it saves time). `--check-goals`
// times both in turn over 9 interleaved rounds (medians) and exits 1 when a goal is missed.
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/SceneCullingOracle.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/InterleavedRepetitions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace SceneCullingBenchImpl
{
using namespace SceneCullingOracle;

constexpr size_t kNodes = 100000;
constexpr int kWorkers = 7;

struct Sides
{
    Sides()
    {
        MakeRandomScene(scene, kNodes, 4321u, &renderer);
        OracleCullInto(scene.nodes, scene.bounds, scene.parameters, expected);
        oracle.reserve(kNodes);
        storage.assign(kNodes, -1);
    }
    void Oracle() { OracleCullInto(scene.nodes, scene.bounds, scene.parameters, oracle); }
    void Jobs()
    {
        visible = VisibleIndexList{storage.data(), 0, static_cast<int32_t>(kNodes)};
        CullingOutput output{&visible, 1, 0};
        JobFence fence;
        CullRendererLists(fence, JobFence(), scene.parameters, output);
        SyncFence(fence);
    }
    bool OracleIsRight() const { return oracle == expected; }
    bool JobsAreRight() const
    {
        return static_cast<size_t>(visible.size) == expected.size() &&
               std::equal(expected.begin(), expected.end(), storage.begin());
    }

    TestRenderer renderer;
    RandomScene scene;
    std::vector<int32_t> expected;
    std::vector<int32_t> oracle;
    std::vector<int32_t> storage;
    VisibleIndexList visible;
};

Sides& GetSides()
{
    static Sides sides;
    return sides;
}

double ProcessCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct Timing
{
    double wall = 0.0;
    double cpu = 0.0;
};

// Microseconds of one call, wall and process CPU, over a batch of calls.
template <class Call> Timing TimeCall(Call call, int calls)
{
    const double cpuStart = ProcessCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call();
    Timing timing;
    timing.wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
    timing.cpu = (ProcessCpuMicroseconds() - cpuStart) / calls;
    return timing;
}

int CheckGoals()
{
    constexpr int kPairs = 9;
    constexpr int kCalls = 20;
    constexpr double kWallGoal = 0.4;
    constexpr double kCpuGoal = 1.2;
    Sides& sides = GetSides();
    sides.Oracle();
    sides.Jobs();
    CheckResult(sides.OracleIsRight() && sides.JobsAreRight(), "a side culled differently");
    // Wall and CPU time each by turns, so that a change in the machine's load falls on both sides alike.
    const auto jobs = [&] { return TimeCall([&] { sides.Jobs(); }, kCalls); };
    const auto oracle = [&] { return TimeCall([&] { sides.Oracle(); }, kCalls); };
    const std::string name =
        std::to_string(kNodes) + " nodes, " + std::to_string(kWorkers) + " workers: jobs / the oracle";
    const bool met =
        MeetsPairGoals({{name + ", wall", kWallGoal, [&] { return jobs().wall; }, [&] { return oracle().wall; }},
                        {name + ", CPU", kCpuGoal, [&] { return jobs().cpu; }, [&] { return oracle().cpu; }}},
                       kPairs);
    CheckResult(sides.OracleIsRight() && sides.JobsAreRight(), "a side culled differently");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace SceneCullingBenchImpl

using namespace SceneCullingBenchImpl;

static void BM_SceneCullingOracle(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
        sides.Oracle();
    CheckResult(sides.OracleIsRight(), "the oracle culled differently");
}

static void BM_SceneCullingJobs(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
        sides.Jobs();
    CheckResult(sides.JobsAreRight(), "the jobs culled differently from the oracle");
}

BENCHMARK(BM_SceneCullingOracle)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneCullingJobs)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    CreateJobQueue("Job", "Worker", kWorkers);
    GetSides();
    int result = 0;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    DestroyJobQueue();
    return result;
}
