/*
 * Turns the visible entries of a cull into render nodes in three stages: parallel jobs write the
 * nodes they can, a merge closes the gaps between the jobs' blocks, and the main thread prepares
 * what the jobs deferred. Begin sizes the node array for every visible entry, gives each job a
 * block and schedules the jobs with the merge behind them. End waits for both, replays the
 * deferred entries, trims the array and frees the context. The table of per-type functions is read
 * by the jobs without a lock, so it must not change between Begin and End.
 */
#include "Runtime/Camera/RenderNodeQueuePrepare.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstring>
#include <new>

namespace RenderNodeQueuePrepareCpp
{
// Indexed by renderer type. Null members select the default functions, and slot 0 also serves type
// values at or past the table's end.
RendererTypeCallbacks s_Callbacks[kRendererTypeCount];

ProfilerMarker s_PrepareMarker;
ProfilerMarker s_PrepareJobMarker;
ProfilerMarker s_MergeMarker;
ProfilerMarker s_MainThreadMarker;
bool s_MarkersCreated = false;

// Begin calls this before its first marker scope. The plain flag is enough because Begin stays on
// the main thread.
void CreateMarkers()
{
    // A marker linked twice would tie the global marker list into a cycle.
    if (s_MarkersCreated)
        return;
    s_MarkersCreated = true;
    ProfilerMarker::Create(s_PrepareMarker, kProfilerCategoryRender, "RenderNodeQueue.Prepare", 0);
    ProfilerMarker::Create(s_PrepareJobMarker, kProfilerCategoryRender, "RenderNodeQueue.PrepareJob", 0);
    ProfilerMarker::Create(s_MergeMarker, kProfilerCategoryRender, "RenderNodeQueue.Merge", 0);
    ProfilerMarker::Create(s_MainThreadMarker, kProfilerCategoryRender, "RenderNodeQueue.PrepareMainThread", 0);
}

// The counting and the walk in PrepareJob must both use this test. If only one of them skipped the
// list, the jobs' block positions would no longer match the entries counted.
bool IsPreparedList(int32_t list)
{
    return list != kCullListAuxiliary1;
}

// Reads the renderer, so the caller must have ruled out a disabled node first.
int TypeIndex(const SceneNode& node)
{
    const int type = static_cast<int>(node.renderer->GetRendererType());
    return type < kRendererTypeCount ? type : 0;
}

// Defers every enabled entry of the current type.
void DefaultJobPrepare(RenderNodeQueuePrepareJobContext& job)
{
    // PrepareRun has already stepped over disabled entries, so the current entry's renderer can be
    // read here before the loop tests anything.
    const int type = TypeIndex(GetCurrentSceneNode(job));
    for (; job.position < job.endPosition; ++job.position)
    {
        const SceneNode& node = GetCurrentSceneNode(job);
        if (IsSceneNodeDisabled(node))
            continue;
        // Position stays on the entry of the other type, and PrepareRun picks that type's function
        // for it next.
        if (TypeIndex(node) != type)
            return;
        DeferRenderNode(job);
    }
}

// The renderer's own AddAsRenderNode, one entry at a time.
void DefaultMainThreadPrepare(RenderNodeQueuePrepareJobContext& job)
{
    // There is no check for a change of type, because End hands over one entry at a time.
    for (; job.position < job.endPosition; ++job.position)
    {
        const SceneNode& node = GetCurrentSceneNode(job);
        if (IsSceneNodeDisabled(node))
            continue;
        RenderNodeRequest request;
        request.lodFade = GetCurrentLODFade(job);
        request.outputIndex = job.outputIndex;
        // A negative result means no node was made. The index then stays, and the next entry takes
        // the same slot.
        if (node.renderer->AddAsRenderNode(*job.context->queue, request) >= 0)
            ++job.outputIndex;
    }
}

RenderNodePrepareFunction JobFunctionOf(int type)
{
    // A job function counts only together with a main-thread function. With a job function alone,
    // the type's entries are all deferred and go through AddAsRenderNode.
    const RendererTypeCallbacks& entry = s_Callbacks[type];
    return entry.mainThreadPrepare != nullptr && entry.jobPrepare != nullptr ? entry.jobPrepare : &DefaultJobPrepare;
}

RenderNodePrepareFunction MainThreadFunctionOf(int type)
{
    const RendererTypeCallbacks& entry = s_Callbacks[type];
    return entry.mainThreadPrepare != nullptr ? entry.mainThreadPrepare : &DefaultMainThreadPrepare;
}

// Sets what GetCurrentSceneNode reads except the position; the caller sets position and
// endPosition afterwards. The visible indices and the nodes must come from the same list number,
// since the former index the latter.
void PointAtList(RenderNodeQueuePrepareJobContext& job, int32_t list)
{
    const RenderNodeQueuePrepareContext& context = *job.context;
    job.listIndex = list;
    job.visibleIndices = context.output->visible[list].indices;
    job.nodes = context.cullLists[list].nodes;
    job.bounds = context.cullLists[list].bounds;
    job.nodeCount = context.cullLists[list].count;
}

// Runs the type functions over the job's positions of one list, advancing past entries a function
// leaves (a disabled first entry, a function that stops without progress).
template <class PickFunction> void PrepareRun(RenderNodeQueuePrepareJobContext& job, PickFunction pick)
{
    while (job.position < job.endPosition)
    {
        const SceneNode& node = GetCurrentSceneNode(job);
        // Tested before TypeIndex, which would read the renderer of a removed node.
        if (IsSceneNodeDisabled(node))
        {
            ++job.position;
            continue;
        }
        const int32_t before = job.position;
        pick(TypeIndex(node))(job);
        // Without this step a function that returns on its first entry would be called for it
        // forever. The entry gives no node unless the function wrote or deferred it before
        // returning.
        if (job.position == before)
            ++job.position;
    }
}

// Runs one block of the sequence formed by all prepared lists laid end to end. It walks the lists
// with a running start and handles the part of each that overlaps the block, so a block may begin
// or end in the middle of a list.
void PrepareJob(void* userData, uint32_t jobIndex)
{
    RenderNodeQueuePrepareContext& context = *static_cast<RenderNodeQueuePrepareContext*>(userData);
    ProfilerMarkerScope marker(s_PrepareJobMarker);
    RenderNodeQueuePrepareJobContext& job = context.jobs[jobIndex];
    const BlockRange& range = context.ranges[jobIndex];
    const size_t start = range.m_StartIndex;
    const size_t end = start + range.m_RangeSize;
    // The nodes' references are added once a shared object at the job's end, before the merge reads them.
    RenderNodeReferenceBatch references;
    job.cursor.SetReferenceBatch(&references);
    size_t listStart = 0;
    for (int32_t list = 0; list < context.listCount && listStart < end; ++list)
    {
        if (!IsPreparedList(list))
            continue;
        const size_t size = static_cast<size_t>(context.output->visible[list].size);
        const size_t listEnd = listStart + size;
        // A list that is empty or ends before the block is passed over, but its size still moves
        // listStart on.
        if (listEnd > start && size > 0)
        {
            PointAtList(job, list);
            // Converts sequence positions to list positions. With prepared lists of 100 and 200
            // entries, a block of 128 starting at 90 covers positions 90 to 99 of the first list
            // and 0 to 117 of the second.
            job.position = static_cast<int32_t>((start > listStart ? start : listStart) - listStart);
            job.endPosition = static_cast<int32_t>((end < listEnd ? end : listEnd) - listStart);
            PrepareRun(job, &JobFunctionOf);
        }
        listStart = listEnd;
    }
    references.Flush();
    // The batch is a local of this function while the cursor lives on in the context, so the
    // pointer must not outlast the call.
    job.cursor.SetReferenceBatch(nullptr);
}

// Moves the nodes of jobs 1, 2, ... down behind job 0's, in job order.
void MergeJob(void* userData)
{
    RenderNodeQueuePrepareContext& context = *static_cast<RenderNodeQueuePrepareContext*>(userData);
    ProfilerMarkerScope marker(s_MergeMarker);
    // Every job has the same base pointer and differs only in its index range.
    RenderNode* nodes = context.jobs[0].outputNodes;
    uint32_t produced = 0;
    for (uint32_t i = 0; i < context.jobCount; ++i)
    {
        const RenderNodeQueuePrepareJobContext& job = context.jobs[i];
        const uint32_t count = job.outputIndex - job.firstOutputIndex;
        // With blocks starting at 0 and 128 that gave 100 and 120 nodes, nodes 128 to 247 move to
        // 100 to 219. Source and target overlap there, hence memmove. Going in job order keeps the
        // target at or below the source, so no unmoved node is overwritten, provided each function
        // writes at most one node per entry.
        if (count > 0 && produced != job.firstOutputIndex)
            std::memmove(static_cast<void*>(nodes + produced), nodes + job.firstOutputIndex, sizeof(RenderNode) * count);
        produced += count;
    }
    // End reads this count as the index of the first main-thread node.
    context.queue->SetPreparedNodeCount(produced);
}

// Disabled entries are counted too, so the total is an upper bound for the nodes, not their
// number.
uint32_t CountVisibleEntries(const CullingOutput& output)
{
    uint32_t total = 0;
    for (int32_t list = 0; list < output.listCount; ++list)
        if (IsPreparedList(list))
            total += static_cast<uint32_t>(output.visible[list].size);
    return total;
}
} // namespace RenderNodeQueuePrepareCpp

void RegisterRendererTypeCallbacks(RendererType type, RenderNodePrepareFunction mainThreadPrepare,
                                   RenderNodePrepareFunction jobPrepare, RenderNodePrepareBeginFunction prepareBegin,
                                   RenderNodePrepareEndFunction prepareEnd, RendererTypeReleaseFunction release)
{
    const int index = static_cast<int>(type);
    QUARN_FAIL_RETURN_VOID_IF(index >= kRendererTypeCount, "Renderer type callbacks for an unknown renderer type");
    RendererTypeCallbacks& entry = RenderNodeQueuePrepareCpp::s_Callbacks[index];
    entry.mainThreadPrepare = mainThreadPrepare;
    entry.jobPrepare = jobPrepare;
    entry.prepareBegin = prepareBegin;
    entry.prepareEnd = prepareEnd;
    entry.release = release;
}

// A type past the table gets slot 0, as in TypeIndex. The reference points into the live table, so
// a later registration shows through it.
const RendererTypeCallbacks& GetRendererTypeCallbacks(RendererType type)
{
    const int index = static_cast<int>(type);
    return RenderNodeQueuePrepareCpp::s_Callbacks[index < kRendererTypeCount ? index : 0];
}

void ReleaseRendererTypeCallbacks()
{
    for (RendererTypeCallbacks& entry : RenderNodeQueuePrepareCpp::s_Callbacks)
    {
        if (entry.release != nullptr)
            entry.release();
        // Cleared after the release call, so a second pass finds nothing to release.
        entry = RendererTypeCallbacks();
    }
}

void DeferRenderNode(RenderNodeQueuePrepareJobContext& job)
{
    // List 2 at position 5 becomes 0x0000000200000005, which End splits again with a shift and a
    // mask. The casts to 32 bits first keep a sign extension from spilling into the other half.
    job.deferred.push_back((uint64_t(uint32_t(job.listIndex)) << 32) | uint32_t(job.position));
}

uint32_t GetCurrentLODFade(const RenderNodeQueuePrepareJobContext& job)
{
    const SceneNode& node = GetCurrentSceneNode(job);
    const uint32_t group = node.flags & SceneNodeFlags::kLODGroupIndexMask;
    const RenderNodeQueuePrepareContext& context = *job.context;
    // Group index 0 stands for no LOD group. The remaining tests keep the record lookup inside the
    // cull's LOD data; a node that fails one gets fade 0.
    if (group == 0 || node.lodMask == 0 || context.lodData == nullptr || node.lodDataIndex >= context.lodDataCount)
        return 0;
    const LODDataRecord& record = context.lodData[node.lodDataIndex];
    if (group >= record.count)
        return 0;
    return ComputeLODFadeValue(node.lodMask, record.masks[group], record.fades[group]);
}

RenderNodeQueuePrepareContext* RenderNodeQueuePrepareContext::Begin(CullResults& results, uint32_t flags,
                                                                    RenderNodeQueue& queue)
{
    // The cull's lists are complete before anything reads them.
    SyncFence(results.sceneCullingFence);
    SyncFence(results.visibilityFilteringFence);
    return Begin(results, results.output, flags, queue, results.batchCulling);
}

RenderNodeQueuePrepareContext* RenderNodeQueuePrepareContext::Begin(CullResults& results, const CullingOutput& output,
                                                                    uint32_t flags, RenderNodeQueue& queue,
                                                                    BatchCullingContextSet* batchCulling)
{
    using namespace RenderNodeQueuePrepareCpp;
    CreateMarkers();
    // Tested before anything is allocated or the queue is touched, so returning null leaves
    // nothing to undo.
    const uint32_t total = CountVisibleEntries(output);
    if (total == 0)
        return nullptr;
    ProfilerMarkerScope marker(s_PrepareMarker);

    // The context outlives this call and is read by the workers. Because it is built in place, End
    // has to run the destructor itself and free with the same label.
    void* memory = AllocateWithLabel(sizeof(RenderNodeQueuePrepareContext), kMemTempJobAlloc,
                                     alignof(RenderNodeQueuePrepareContext), __FILE__, __LINE__);
    RenderNodeQueuePrepareContext* context = new (memory) RenderNodeQueuePrepareContext();
    context->queue = &queue;
    // Must be read before the array is resized below; End compares the final count with it.
    context->previousNodeCount = static_cast<uint32_t>(queue.GetNodeCount());
    context->output = &output;
    context->cullLists = results.cullLists;
    // The list number indexes both the visible lists and the cull lists, so the smaller count
    // bounds the walk.
    context->listCount = output.listCount < results.parameters.rendererListCount ? output.listCount
                                                                                 : results.parameters.rendererListCount;
    context->lodData = results.parameters.lodData;
    context->lodDataCount = results.parameters.lodDataCount;
    context->flags = flags;
    context->replacementRender = results.replacementShader != nullptr;
    context->totalEntries = total;
    context->batchCulling = batchCulling;

    // Nodes left from an earlier preparation are released before their records are overwritten, so
    // their material and property-sheet references are not lost. Sized for every entry now (the jobs
    // write each node before it is read, so the released records are kept as they are); End trims to
    // what was written.
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    if (queue.GetNodeCount() != 0)
        queue.ClearForRefill(total);
    else
        nodes.resize_uninitialized(total);

    if ((flags & kPrepareComputeProbes) != 0)
        CaptureLightProbesForPreparation();
    // Each range gets the job context of the same index, so the split may not return more than
    // kMaxRenderNodePrepareJobs ranges.
    context->jobCount = static_cast<uint32_t>(
        SplitIntoBlockRangesForWorkers(context->ranges, total, kRenderNodePrepareMinimumPerJob));
    for (uint32_t i = 0; i < context->jobCount; ++i)
    {
        RenderNodeQueuePrepareJobContext& job = context->jobs[i];
        job.context = context;
        job.outputNodes = nodes.data();
        // The output block starts where the input block starts. With at most one node per entry, a
        // job cannot reach the next job's nodes, and no locking is needed.
        job.firstOutputIndex = static_cast<uint32_t>(context->ranges[i].m_StartIndex);
        job.outputIndex = job.firstOutputIndex;
        job.cursor = RenderNodeDataCursor(queue.GetPageAllocator());
    }
    // Has to run before the fences are combined, since a begin function may add to the
    // dependencies. It is called for every type that registered one, even if no such renderer is
    // visible.
    for (int type = 0; type < kRendererTypeCount; ++type)
        if (s_Callbacks[type].prepareBegin != nullptr)
            context->typeData[type] = s_Callbacks[type].prepareBegin(*context);

    JobFence dependsOn;
    if (!context->dependencies.empty())
        dependsOn = CombineFences(context->dependencies.data(), static_cast<uint32_t>(context->dependencies.size()),
                                  kMemTempJobAlloc);
    // Jobs may start at once, so the context must be complete by this line. The merge runs after
    // the last of them.
    ScheduleJobForEachDepends(context->fence, &PrepareJob, context, context->jobCount, &MergeJob, dependsOn);
    return context;
}

bool RenderNodeQueuePrepareContext::End(RenderNodeQueuePrepareContext* context)
{
    using namespace RenderNodeQueuePrepareCpp;
    if (context == nullptr)
        return false;
    // Covers the merge as well; until then the prepared count and the node positions are not
    // final.
    SyncFence(context->fence);
    RenderNodeQueue& queue = *context->queue;
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    {
        ProfilerMarkerScope marker(s_MainThreadMarker);
        // One context stands for each deferred entry in turn; its nodes follow every job's.
        RenderNodeQueuePrepareJobContext single;
        single.context = context;
        single.outputNodes = nodes.data();
        // Continues right behind the merged nodes. The array has room, since a deferred entry was
        // counted in the total but took no node in its job.
        single.outputIndex = queue.GetPreparedNodeCount();
        single.cursor = RenderNodeDataCursor(queue.GetPageAllocator());
        for (uint32_t i = 0; i < context->jobCount; ++i)
            for (uint64_t entry : context->jobs[i].deferred)
            {
                PointAtList(single, static_cast<int32_t>(entry >> 32));
                single.position = static_cast<int32_t>(entry & 0xFFFFFFFFu);
                // A run of one entry, so the type's function returns after it and the next
                // deferred entry can come from another list.
                single.endPosition = single.position + 1;
                PrepareRun(single, &MainThreadFunctionOf);
            }
        // The main thread's nodes are visible renderers like the jobs': the loops draw them all.
        queue.SetPreparedNodeCount(single.outputIndex);
        queue.SetProjectorNodeCount(0);
        nodes.resize_uninitialized(single.outputIndex);
    }
    // Types without a begin function get null here. The context must still be alive, so this comes
    // before its destruction.
    for (int type = 0; type < kRendererTypeCount; ++type)
        if (s_Callbacks[type].prepareEnd != nullptr)
            s_Callbacks[type].prepareEnd(*context, context->typeData[type]);
    // Has to follow the trim, which would cut off nodes appended earlier.
    if ((context->flags & kPrepareAddProjectorNodes) != 0)
        AppendProjectorNodes(queue, context->replacementRender);
    // Compares counts only, projector nodes included: different nodes in the same number give
    // false.
    const bool changed = nodes.size() != context->previousNodeCount;
    context->~RenderNodeQueuePrepareContext();
    FreeWithLabel(context, kMemTempJobAlloc);
    return changed;
}

bool PrepareRenderNodeQueue(CullResults& results, uint32_t flags, RenderNodeQueue& queue)
{
    // A null from Begin goes straight into End, which returns false, so no projector nodes are
    // added either when nothing is visible.
    return RenderNodeQueuePrepareContext::End(RenderNodeQueuePrepareContext::Begin(results, flags, queue));
}
