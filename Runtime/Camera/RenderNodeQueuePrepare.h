#pragma once
// Turning the visible renderers of a cull into render nodes. Each renderer kind registers, per renderer
// type, a job function and a main-thread function (RegisterRendererTypeCallbacks). The queue's node order
// is the visible order for any worker count.
// Threads: Begin, End, registration and the deferred entries on the main thread; the job functions on
// job workers, each writing only its block's nodes through its own side-data cursor.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

class CullResults;
struct BatchCullingContextSet;
struct RenderNodeQueuePrepareContext;

// Fewest visible entries one preparation job takes.
constexpr size_t kRenderNodePrepareMinimumPerJob = 128;
constexpr int kMaxRenderNodePrepareJobs = 16;
// Preparation flags (the camera passes both).
constexpr uint32_t kPrepareAddProjectorNodes = 1u << 0;
constexpr uint32_t kPrepareComputeProbes = 1u << 1;

// The state of one preparation job.
struct RenderNodeQueuePrepareJobContext
{
    RenderNode* outputNodes = nullptr;
    uint32_t outputIndex = 0;     // the next node to write
    uint32_t firstOutputIndex = 0; // the block's start
    int32_t listIndex = 0;
    int32_t position = 0;    // in the list's visible indices
    int32_t endPosition = 0; // one past the job's last position in this list
    RenderNodeDataCursor cursor;
    const int32_t* visibleIndices = nullptr;
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    size_t nodeCount = 0;
    dynamic_array<uint64_t> deferred{kMemTempJobAlloc}; // list index << 32 | position
    RenderNodeQueuePrepareContext* context = nullptr;
};

// Prepares a run of the current entries (all of one type) and advances position; returns at the
// first entry of another type or at endPosition.
using RenderNodePrepareFunction = void (*)(RenderNodeQueuePrepareJobContext& job);
// Per-type data for the preparation (null for none), handed back to the end function.
using RenderNodePrepareBeginFunction = void* (*)(RenderNodeQueuePrepareContext& context);
using RenderNodePrepareEndFunction = void (*)(RenderNodeQueuePrepareContext& context, void* typeData);
using RendererTypeReleaseFunction = void (*)();

// Types without registered functions use the defaults: the job function defers every entry whose scene
// node is not disabled, and the main-thread function is the renderer's AddAsRenderNode.
struct RendererTypeCallbacks
{
    RenderNodePrepareBeginFunction prepareBegin = nullptr;
    RenderNodePrepareEndFunction prepareEnd = nullptr;
    RenderNodePrepareFunction mainThreadPrepare = nullptr;
    RenderNodePrepareFunction jobPrepare = nullptr;
    RendererTypeReleaseFunction release = nullptr;
};

// A later registration for the same type replaces the entry (nulls bring the defaults back). Main
// thread, at start-up.
void RegisterRendererTypeCallbacks(RendererType type, RenderNodePrepareFunction mainThreadPrepare,
                                   RenderNodePrepareFunction jobPrepare,
                                   RenderNodePrepareBeginFunction prepareBegin = nullptr,
                                   RenderNodePrepareEndFunction prepareEnd = nullptr,
                                   RendererTypeReleaseFunction release = nullptr);
const RendererTypeCallbacks& GetRendererTypeCallbacks(RendererType type);
// Calls every registered release function and empties the table. Main thread, at shut-down.
void ReleaseRendererTypeCallbacks();

struct RenderNodeQueuePrepareContext
{
    RenderNodeQueue* queue = nullptr;
    uint32_t previousNodeCount = 0;
    const CullingOutput* output = nullptr;
    const RendererCullList* cullLists = nullptr;
    int32_t listCount = 0;
    const LODDataRecord* lodData = nullptr;
    size_t lodDataCount = 0;
    uint32_t jobCount = 0;
    RenderNodeQueuePrepareJobContext jobs[kMaxRenderNodePrepareJobs];
    JobFence fence;
    // Fences the jobs wait for; prepareBegin functions add theirs.
    dynamic_array<JobFence> dependencies{kMemTempJobAlloc};
    BlockRange ranges[kMaxBlockRanges];
    uint32_t flags = 0;
    // The cull's camera renders with a replacement shader: projectors add nothing.
    bool replacementRender = false;
    void* typeData[kRendererTypeCount] = {};
    uint32_t totalEntries = 0;
    // The batch renderer groups' answers for this cull (null without groups).
    BatchCullingContextSet* batchCulling = nullptr;

    // Null when nothing is visible (the queue keeps its content); otherwise the context with the jobs
    // scheduled. Main thread. The visible entries of every cull list but list 5 are taken as one sequence,
    // split into blocks of at least 128 entries (at most 16 jobs), and each job calls the job function of
    // the type at its current entry, which prepares a run of entries of that type into the nodes from the
    // block's start on. What needs the main thread (a mesh to upload, a material snapshot to make) is
    // deferred.
    static RenderNodeQueuePrepareContext* Begin(CullResults& results, uint32_t flags, RenderNodeQueue& queue);
    // The same over other visible lists of the cull's renderer lists (a light's shadow casters), whose
    // fences the caller has completed, with the groups' answers of that cull; the output must outlive
    // End.
    static RenderNodeQueuePrepareContext* Begin(CullResults& results, const CullingOutput& output, uint32_t flags,
                                                RenderNodeQueue& queue, BatchCullingContextSet* batchCulling);
    // Waits for the jobs, prepares the deferred entries, trims the node array and frees the context.
    // True when the node count differs from before. Main thread. A merge step moves the blocks' nodes
    // together in block order; the main thread then prepares the deferred entries after them, job by job,
    // in order.
    static bool End(RenderNodeQueuePrepareContext* context);
};

// Begin and End; true when the node count changed. Main thread.
bool PrepareRenderNodeQueue(CullResults& results, uint32_t flags, RenderNodeQueue& queue);

// Queues the job's current entry for the main thread (the caller advances the position).
void DeferRenderNode(RenderNodeQueuePrepareJobContext& job);
// The scene node of the job's current entry.
inline const SceneNode& GetCurrentSceneNode(const RenderNodeQueuePrepareJobContext& job)
{
    return job.nodes[job.visibleIndices[job.position]];
}
// Disabled nodes (removal queued in the renderer scene) are skipped without reading their renderer,
// which may already be gone.
inline bool IsSceneNodeDisabled(const SceneNode& node)
{
    return (node.flags & SceneNodeFlags::kDisabled) != 0;
}
// The packed LOD fade value of the job's current entry from the cull's LOD data.
uint32_t GetCurrentLODFade(const RenderNodeQueuePrepareJobContext& job);

// What preparing one renderer's node gave.
enum class RenderNodePrepareResult
{
    Written,  // the node at the job's output index is complete
    None,     // the renderer draws nothing this frame
    Deferred, // the main thread prepares it (it needs an upload, a load or a message)
};

// How many entries ahead PrepareRenderNodeRun asks for a renderer's record.
constexpr int32_t kRenderNodePrefetchDistance = 8;

// Walks the job's current run of entries of one renderer type: prepare(renderer, job) fills the node
// at job.outputIndex; a written node advances the output, a deferred entry is queued for the main
// thread. An entry of the type whose renderer is not of the class (a stand-in of the type) takes the
// default path: deferred from a job (onJob), its own AddAsRenderNode on the main thread. Returns at
// the first entry of another type.
template <class RendererKind, class Prepare>
void PrepareRenderNodeRun(RenderNodeQueuePrepareJobContext& job, bool onJob, Prepare prepare)
{
    const RendererType type = GetCurrentSceneNode(job).renderer->GetRendererType();
    // A stand-in class met once in the run is known not to be the class: its name is not compared again.
    const std::type_info* standIn = nullptr;
    for (; job.position < job.endPosition; ++job.position)
    {
        // The renderers lie apart in memory: each one's record is asked for a few entries ahead, so that
        // its first touch does not wait on memory (a hint: a renderer gone by then is not read).
        if (job.position + kRenderNodePrefetchDistance < job.endPosition)
        {
            const SceneNode& ahead = job.nodes[job.visibleIndices[job.position + kRenderNodePrefetchDistance]];
            const char* record = reinterpret_cast<const char*>(ahead.renderer);
            for (size_t offset = 0; offset < sizeof(RendererKind); offset += 64)
                __builtin_prefetch(record + offset);
        }
        const SceneNode& scene = GetCurrentSceneNode(job);
        if (IsSceneNodeDisabled(scene))
            continue;
        if (scene.renderer->GetRendererType() != type)
            return;
        // A final class is matched by its exact type, which costs far less than a cast search.
        RendererKind* renderer = nullptr;
        if constexpr (std::is_final_v<RendererKind>)
        {
            const std::type_info& kind = typeid(*scene.renderer);
            if (&kind != standIn)
            {
                if (kind == typeid(RendererKind))
                    renderer = static_cast<RendererKind*>(scene.renderer);
                else
                    standIn = &kind;
            }
        }
        else
            renderer = dynamic_cast<RendererKind*>(scene.renderer);
        RenderNodePrepareResult result = RenderNodePrepareResult::Deferred;
        if (renderer != nullptr)
            result = prepare(*renderer, job);
        else if (!onJob)
        {
            const RenderNodeRequest request{GetCurrentLODFade(job), job.outputIndex};
            result = scene.renderer->AddAsRenderNode(*job.context->queue, request) >= 0 ? RenderNodePrepareResult::Written
                                                                                         : RenderNodePrepareResult::None;
        }
        switch (result)
        {
        case RenderNodePrepareResult::Written:
            ++job.outputIndex;
            break;
        case RenderNodePrepareResult::Deferred:
            DeferRenderNode(job);
            break;
        case RenderNodePrepareResult::None:
            break;
        }
    }
}
