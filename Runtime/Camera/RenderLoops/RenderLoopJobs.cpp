/*
 * Cuts a render loop's items into contiguous ranges and runs one device job per range. The
 * scratches come from the loop's callback before the device is called, and the creating reference
 * on each is dropped right after that call. A scratch carries its own copy of the pass context
 * and, when given one, a counted reference on the loop context, which goes with its job resources
 * or in its destructor, whichever comes first.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopJobs.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobFence.h"

#include <algorithm>

void SplitRenderJobs(int32_t itemCount, int32_t jobsAsked, int32_t minItems, dynamic_array<RenderJobRange>& out)
{
    out.clear();
    if (itemCount <= 0)
        return;
    const int32_t jobs = std::max(jobsAsked, 1);
    // The added one keeps the number of ranges within the jobs asked for: 10 items for 4 jobs give
    // ranges of 3, so 0-3, 3-6, 6-9 and 9-10. There can be fewer, as 8 items for 4 jobs fill just
    // three ranges.
    const int32_t range = std::max(itemCount / jobs + 1, std::max(minItems, 1));
    for (int32_t first = 0; first < itemCount; first += range)
        out.push_back(RenderJobRange{first, std::min(itemCount, first + range)});
}

int32_t GetRenderJobCountFor(const GfxDevice& device, int32_t itemCount, bool singleJob)
{
    return singleJob ? 1 : std::max(device.GetRenderJobCount(itemCount), 1);
}

RenderLoopScratch::RenderLoopScratch(MemLabelId label, RenderLoopContext* context, const RenderJobRange& range)
    : GfxDeviceAsyncCommand::ArgScratch(label), m_Context(context), m_Range(range)
{
    if (m_Context != nullptr)
        RetainRenderLoopContext(*m_Context);
    if (const ShaderPassContext* global = GetShaderPassContext())
        m_PassContext.CopyFrom(*global);
}

RenderLoopScratch::~RenderLoopScratch()
{
    ReleaseRenderLoopContextReference(m_Context);
}

void RenderLoopScratch::ReleaseJobResources()
{
    RenderLoopContext* context = m_Context;
    // Cleared before the release, so that the destructor, which releases the same field, can't
    // drop this reference a second time.
    m_Context = nullptr;
    ReleaseRenderLoopContextReference(context);
    GfxDeviceAsyncCommand::ArgScratch::ReleaseJobResources();
}

int32_t RunRenderLoopJobs(GfxDevice& device, GfxDeviceAsyncCommand::Arg& loopObject, RenderLoopContext* context,
                          int32_t itemCount, int32_t jobsAsked, int32_t minItems, MakeRenderLoopScratch makeScratch,
                          void* userData, AsyncCommandJobFunction function, JobFence& sortFence)
{
    dynamic_array<RenderJobRange> ranges(kMemTempJobAlloc);
    SplitRenderJobs(itemCount, jobsAsked, minItems, ranges);
    return RunRenderLoopJobRanges(device, loopObject, context, ranges, makeScratch, userData, function, sortFence);
}

int32_t RunRenderLoopJobRanges(GfxDevice& device, GfxDeviceAsyncCommand::Arg& loopObject, RenderLoopContext* context,
                               const dynamic_array<RenderJobRange>& ranges, MakeRenderLoopScratch makeScratch,
                               void* userData, AsyncCommandJobFunction function, JobFence& sortFence)
{
    const int32_t jobCount = static_cast<int32_t>(ranges.size());
    if (jobCount == 0)
        return 0;
    auto** scratches = static_cast<GfxDeviceAsyncCommand::ArgScratch**>(
        QUARN_MALLOC(kMemTempJobAlloc, sizeof(GfxDeviceAsyncCommand::ArgScratch*) * static_cast<size_t>(jobCount)));
    for (int32_t i = 0; i < jobCount; ++i)
        scratches[i] = makeScratch(userData, context, ranges[i]);
    ExecuteAsyncCommandJobs(device, jobCount, function, scratches, loopObject, sortFence);
    for (int32_t i = 0; i < jobCount; ++i)
        scratches[i]->Release();
    // Frees the pointer array alone; the scratches live and die by their own reference counts.
    FreeWithLabel(scratches, kMemTempJobAlloc);
    return jobCount;
}
