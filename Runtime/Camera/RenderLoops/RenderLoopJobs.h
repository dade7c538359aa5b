#pragma once
// How a render loop hands one list to the device's render jobs: the list is split into job ranges
// (SplitRenderJobs), each job gets a scratch of its own (its range, a copy of the global pass
// context and, for the forward, motion-vector and deferred loops, a reference on the render-loop
// context), the device runs the jobs after the list's sort fence, and the loop then drops its
// reference on every scratch. The loop object itself is released by its loop afterwards, through
// the device (GfxDevice::ReleaseAsyncCommandArg).
//
// Threads: main thread; jobs run where the device runs them.
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct JobFence;
struct RenderLoopContext;

// Items [first, end) of one job.
struct RenderJobRange
{
    int32_t first = 0;
    int32_t end = 0;
};

// Each job covers max(itemCount / jobsAsked + 1, minItems) items, the last one what is left;
// no job for no items.
void SplitRenderJobs(int32_t itemCount, int32_t jobsAsked, int32_t minItems, dynamic_array<RenderJobRange>& out);
// The device's job count for a list (at least 1), or 1 when the list needs a single job (a grab pass).
int32_t GetRenderJobCountFor(const GfxDevice& device, int32_t itemCount, bool singleJob);

// A render-loop job's scratch.
class RenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    // Takes a reference on context when it is given.
    RenderLoopScratch(MemLabelId label, RenderLoopContext* context, const RenderJobRange& range);
    ~RenderLoopScratch() override;
    // Drops the context reference, then what the base drops.
    void ReleaseJobResources() override;

    RenderLoopContext* m_Context = nullptr;
    RenderJobRange m_Range;
    ShaderPassContext m_PassContext;
};

// Makes one job's scratch (reference count 1).
using MakeRenderLoopScratch = RenderLoopScratch* (*)(void* userData, RenderLoopContext* context,
                                                     const RenderJobRange& range);

// Splits itemCount items into jobs, runs them through the device after sortFence and drops the
// scratches. Returns the number of jobs.
int32_t RunRenderLoopJobs(GfxDevice& device, GfxDeviceAsyncCommand::Arg& loopObject, RenderLoopContext* context,
                          int32_t itemCount, int32_t jobsAsked, int32_t minItems, MakeRenderLoopScratch makeScratch,
                          void* userData, AsyncCommandJobFunction function, JobFence& sortFence);
// The same over ranges the loop split itself.
int32_t RunRenderLoopJobRanges(GfxDevice& device, GfxDeviceAsyncCommand::Arg& loopObject, RenderLoopContext* context,
                               const dynamic_array<RenderJobRange>& ranges, MakeRenderLoopScratch makeScratch,
                               void* userData, AsyncCommandJobFunction function, JobFence& sortFence);
