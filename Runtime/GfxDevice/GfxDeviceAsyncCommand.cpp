/*
 * Wraps each scratch in a render job record, hands the list to the device and frees it when the
 * call returns. The job function and the loop object travel once, as shared user data, while each
 * job's own data is its scratch. RunJob and FinishJob are the callbacks that unpack them again.
 */
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <new>

namespace GfxDeviceAsyncCommandCpp
{
struct JobRun
{
    AsyncCommandJobFunction function;
    GfxDeviceAsyncCommand::Arg* arg;
};

void RunJob(GfxRenderJob& job, void* userData)
{
    const JobRun& run = *static_cast<const JobRun*>(userData);
    auto& scratch = *static_cast<GfxDeviceAsyncCommand::ArgScratch*>(job.jobData);
    scratch.m_Device = job.device;
    run.function(scratch, *run.arg);
}

void FinishJob(GfxRenderJob& job)
{
    static_cast<GfxDeviceAsyncCommand::ArgScratch*>(job.jobData)->ReleaseJobResources();
}
} // namespace GfxDeviceAsyncCommandCpp

void ExecuteAsyncCommandJobs(GfxDevice& device, int32_t jobCount, AsyncCommandJobFunction function,
                             GfxDeviceAsyncCommand::ArgScratch* const* scratches, GfxDeviceAsyncCommand::Arg& arg,
                             JobFence& dependency)
{
    using namespace GfxDeviceAsyncCommandCpp;
    // With no jobs, the dependency is not waited for here either.
    if (jobCount <= 0)
        return;
    auto* jobs = static_cast<GfxRenderJob*>(
        QUARN_MALLOC(kMemTempJobAlloc, sizeof(GfxRenderJob) * static_cast<size_t>(jobCount)));
    for (int32_t i = 0; i < jobCount; ++i)
    {
        // The block is raw memory, so each record is constructed before its fields are set.
        new (&jobs[i]) GfxRenderJob();
        jobs[i].jobData = scratches[i];
        jobs[i].completion = &FinishJob;
    }
    // This record lives on the stack and the list is freed below, so the device must need neither
    // after ExecuteRenderJobs returns.
    JobRun run{function, &arg};
    device.ExecuteRenderJobs(jobCount, &RunJob, jobs, &run, dependency);
    FreeWithLabel(jobs, kMemTempJobAlloc);
}

void GfxDevice::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg)
{
    ReleaseSharedData(arg);
}
