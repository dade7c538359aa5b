// A frame of 1,000 geometry jobs of 64 vertices (16 bytes each) on the null device with 7 job
// workers: each slot reserved, the jobs scheduled through the device into their own buffers, run on
// the workers and ended at the geometry-job sync point; against the same writes scheduled through the
// job system alone (a batch dispatcher of 64 jobs a batch, one wait for all the fences) into the same
// memory. Goal: the queue at most 1.3 times the job system alone.
// Runs its repetitions interleaved at random (5 by default), medians reported; `--check-goals` times
// the two by turns and exits 1 when the goal is missed. Both sides' bytes are checked once outside the
// timing.
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/FrameBench.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace GeometryJobBench
{
namespace
{
constexpr uint32_t kJobs = 1000;
constexpr uint32_t kVertices = 64;
constexpr uint32_t kStride = 16;
constexpr uint32_t kJobBytes = kVertices * kStride;
constexpr int kWorkers = 7;
constexpr double kGoalRatio = 1.3;

// The vertices of one job: positions from its seed, a colour word.
void WriteVertices(uint8_t* out, uint32_t seed)
{
    float* v = reinterpret_cast<float*>(out);
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        v[0] = static_cast<float>(seed) + static_cast<float>(i) * 0.5f;
        v[1] = static_cast<float>(i);
        v[2] = 0.25f;
        const uint32_t color = seed * 2654435761u + i;
        memcpy(&v[3], &color, sizeof(color));
        v += 4;
    }
}

struct QueueJob
{
    GeometryJobData head;
    uint32_t seed = 0;
};

void RunQueueJob(GeometryJobData* data)
{
    if (data->vertexData != nullptr)
        WriteVertices(static_cast<uint8_t*>(data->vertexData), reinterpret_cast<QueueJob*>(data)->seed);
}

struct PlainJob
{
    uint8_t* out = nullptr;
    uint32_t seed = 0;
};

void RunPlainJob(void* userData)
{
    PlainJob& job = *static_cast<PlainJob*>(userData);
    WriteVertices(job.out, job.seed);
}

struct Frame
{
    GfxDeviceNull device;
    std::vector<GfxBuffer*> buffers;
    std::vector<QueueJob> queueJobs{kJobs};
    std::vector<GeometryJobInstruction> instructions{kJobs};
    std::vector<PlainJob> plainJobs{kJobs};
    std::vector<JobFence> fences{kJobs};
    uint32_t frame = 0;

    Frame()
    {
        for (uint32_t i = 0; i < kJobs; ++i)
        {
            GfxBufferDesc desc;
            desc.size = kJobBytes;
            desc.target = kGfxBufferTargetVertex;
            desc.mode = kGfxBufferModeDynamic;
            GfxBuffer* buffer = device.CreateBuffer(desc);
            buffers.push_back(buffer);
            plainJobs[i].out = static_cast<GfxDeviceNull::Buffer*>(buffer)->GetBytes().data();
        }
    }
    ~Frame()
    {
        for (GfxBuffer* buffer : buffers)
            device.ReleaseBuffer(buffer);
    }

    // Reserve, schedule through the device, end at the sync point.
    void RunQueue()
    {
        GeometryJobTasks& tasks = GetGeometryJobTasks();
        ++frame;
        for (uint32_t i = 0; i < kJobs; ++i)
        {
            const GeometryJobFence slot = tasks.ReserveJobSlot();
            queueJobs[i].seed = frame + i;
            GeometryJobInstruction& instruction = instructions[i];
            instruction.fence = slot;
            instruction.data = &queueJobs[i].head;
            instruction.vertexBuffer = buffers[i];
            instruction.vertexBytes = kJobBytes;
        }
        device.ScheduleGeometryJobs(&RunQueueJob, instructions.data(), kJobs);
        ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    }

    void RunPlain()
    {
        ++frame;
        {
            JobBatchDispatcher dispatcher(JobBatchDispatcher::kNoDefaultDependency, 64);
            for (uint32_t i = 0; i < kJobs; ++i)
            {
                plainJobs[i].seed = frame + i;
                dispatcher.ScheduleJobDepends(fences[i], &RunPlainJob, &plainJobs[i], JobFence());
            }
        }
        SyncFences(fences.data(), kJobs);
        for (JobFence& fence : fences)
            fence.Clear();
    }

    // Every buffer holds its job's vertices of the last frame and none is still being written.
    bool Written()
    {
        std::vector<uint8_t> expected(kJobBytes);
        for (uint32_t i = 0; i < kJobs; ++i)
        {
            const GfxDeviceNull::Buffer& buffer = *static_cast<GfxDeviceNull::Buffer*>(buffers[i]);
            WriteVertices(expected.data(), frame + i);
            if (buffer.IsWriting() || memcmp(buffer.GetBytes().data(), expected.data(), kJobBytes) != 0)
                return false;
        }
        return true;
    }
};

Frame& GetFrame()
{
    return TheFrame<Frame>();
}

FrameSide QueueSide()
{
    Frame& frame = GetFrame();
    return {[&frame] { frame.RunQueue(); }, [&frame] { return frame.Written(); },
            "the queue's jobs left other bytes, or a buffer still written"};
}

FrameSide JobSystemSide()
{
    Frame& frame = GetFrame();
    return {[&frame] { frame.RunPlain(); }, [&frame] { return frame.Written(); }, "the job system's jobs left other bytes"};
}

int CheckGoals()
{
    return CheckFrameGoals("geometry jobs: a frame of " + std::to_string(kJobs) + " jobs / the job system alone", kGoalRatio,
                           QueueSide(), JobSystemSide(), 20);
}
} // namespace

void BM_GeometryJobFrame(benchmark::State& state)
{
    MeasureFrames(state, kJobs, QueueSide());
}
BENCHMARK(BM_GeometryJobFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_JobSystemAloneFrame(benchmark::State& state)
{
    MeasureFrames(state, kJobs, JobSystemSide());
}
BENCHMARK(BM_JobSystemAloneFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace GeometryJobBench

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    if (GetJobQueue() != nullptr && GetJobWorkerCount() != GeometryJobBench::kWorkers)
        DestroyJobQueue();
    if (GetJobQueue() == nullptr)
        CreateJobQueue("GeometryJobBench", "GeometryJobWorker", GeometryJobBench::kWorkers);
    CheckResult(GetJobWorkerCount() == GeometryJobBench::kWorkers, "the job queue has another worker count");
    SetGfxDevice(&GeometryJobBench::GetFrame().device);
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return GeometryJobBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
