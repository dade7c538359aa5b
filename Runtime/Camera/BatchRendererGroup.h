#pragma once
// Batch renderer groups: script-owned batches of mesh instances that bypass per-object renderers.
// Each batch is one scene node of its group's cull list (group k of the process-wide list is cull
// list 6 + k); the group's own culling callback answers which instances are visible, in a
// reference-counted culling context per cull (BatchCullingContext per group). Nothing in this
// engine's data makes a group, so a player run culls its six lists only.
//
// Threads: the list, the groups and CullBatchRendererGroups on the main thread; a callback may
// schedule jobs, whose fence the record keeps; the reference count is atomic.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class BatchRendererGroup;
class GfxDevice;
class MeshRenderingData;
class RenderNodeQueue;
class ShaderPropertySheet;
struct RenderNodeRunContext;
struct RenderNodeRunEntry;

struct BatchVisibility
{
    int32_t offset = 0;
    int32_t instancesCount = 0;
    int32_t visibleCount = -1;
};

// One group's record of a cull, as its culling callback sees it: the planes, per batch its offset
// (prefix sum of the instance counts), instance count and visible count (-1 until the callback
// writes it), and room for every instance's index.
struct BatchCullingContext
{
    JobFence fence;
    Vector4f* cullingPlanes = nullptr;
    BatchVisibility* batchVisibility = nullptr;
    int32_t* visibleIndices = nullptr;
    int32_t planeCount = 0;
    int32_t batchCount = 0;
    int32_t totalInstanceCount = 0;
};

// The culling context of one cull: one record per group of the list (a removed group's is zero).
struct BatchCullingContextSet
{
    std::atomic<int32_t> refCount{1};
    dynamic_array<BatchCullingContext> records{kMemTempJobAlloc};
};

// The group's native culling: fills visibleCount and visibleIndices of the record and returns the
// fence of any jobs it scheduled for that.
using BatchCullingFunction = JobFence (*)(BatchRendererGroup& group, BatchCullingContext& record,
                                          const LODParameters& lod);
// The script side's culling method (the group's script object, the record, the LOD parameters);
// installed by the scripting layer, null without one.
using BatchScriptCullingFunction = void (*)(int32_t scriptObjectHandle, BatchCullingContext* record,
                                            const LODParameters* lod);
void SetBatchScriptCullingFunction(BatchScriptCullingFunction function);

// The renderer of one batch (type 13): its mesh, materials and sheets and its place in the group
// list. Its node draws the visible instances of the batch, each with its element of the instance
// sheet's "quarn_ObjectToWorldArray".
class InstancedMeshRenderer final : public BaseRenderer
{
public:
    InstancedMeshRenderer() : BaseRenderer(RendererType::BatchRendererGroup) {}
    ~InstancedMeshRenderer() override;
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(materials.size()); }
    int32_t GetMaterialInstanceID(int32_t slot) const override;
    // One reference each; null for none. The shared sheet holds the batch's values for every
    // instance (the node's custom properties); the instance sheet its per-instance arrays.
    void SetSharedProperties(ShaderPropertySheet* sheet);
    void SetInstanceProperties(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetSharedProperties() const { return m_SharedProperties; }
    ShaderPropertySheet* GetInstanceProperties() const { return m_InstanceProperties; }
    // The mesh's rendering data on the current device, made (uploading the mesh) on the main thread;
    // null without a live mesh or a device. GetCurrentMeshData is the job's side: what the main thread
    // made at the start of the preparation (the preparation's begin step), null when nothing was.
    MeshRenderingData* GetMeshData();
    MeshRenderingData* GetCurrentMeshData() const;

    int32_t meshInstanceID = 0;
    int32_t groupIndex = -1;
    int32_t batchIndex = -1;
    int32_t proxyVolumeInstanceID = 0;
    int32_t lightProbeHint = -1;
    dynamic_array<int32_t> materials{kMemRenderer};

private:
    void DropMeshData();
    ShaderPropertySheet* m_SharedProperties = nullptr;
    ShaderPropertySheet* m_InstanceProperties = nullptr;
    MeshRenderingData* m_MeshData = nullptr;
    GfxDevice* m_MeshDataDevice = nullptr;
};

// A batch node's custom data: the mesh's rendering data and the instance sheet (one reference
// each), the batch's visible instance indices in the culling context, and its place.
struct BatchRenderNodeData
{
    MeshRenderingData* mesh = nullptr;
    ShaderPropertySheet* instanceProperties = nullptr;
    const int32_t* visibleIndices = nullptr;
    int32_t visibleCount = 0;
    int32_t groupIndex = -1;
    int32_t batchIndex = -1;
    uint8_t oddNegativeScale = 0;
};

// The batch nodes' draws: every visible instance drawn once with its world matrix; a run drawn
// instanced with the visible-index list when the pass is instanced (else one by one); the clean-up
// releases the node's references.
void DrawBatchRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels, int32_t subMeshIndex);
void DrawBatchRenderNodesInstanced(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
                                   uint32_t vertexChannels, const RenderNodeRunContext& context);
void CleanupBatchRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex);
// Registers type 13's node preparation (main thread and jobs, with prepareBegin and the context's
// release). Main thread, at start-up.
void RegisterBatchRendererGroupCallbacks();

class BatchRendererGroup
{
public:
    // Joins the process-wide list (its index there is GetListIndex()); the culling function may be
    // null (the script side culls). Main thread.
    explicit BatchRendererGroup(BatchCullingFunction culling = nullptr, int32_t scriptObjectHandle = -1);
    // Leaves the list: its entry becomes null and its cull list empty.
    ~BatchRendererGroup();
    BatchRendererGroup(const BatchRendererGroup&) = delete;
    BatchRendererGroup& operator=(const BatchRendererGroup&) = delete;

    // A batch of the mesh's instances within the bounds; returns its index.
    int32_t AddBatch(int32_t meshInstanceID, int32_t instanceCount, const AABB& bounds, uint32_t layer = 0);
    int32_t GetBatchCount() const { return static_cast<int32_t>(m_Batches.size()); }
    int32_t GetInstanceCount(int32_t batch) const { return m_InstanceCounts[batch]; }
    int32_t GetListIndex() const { return m_ListIndex; }
    RendererCullList GetCullList() const;
    InstancedMeshRenderer& GetBatchRenderer(int32_t batch) { return *m_Batches[batch]; }

    BatchCullingFunction GetCullingFunction() const { return m_Culling; }
    int32_t GetScriptObjectHandle() const { return m_ScriptObjectHandle; }

private:
    BatchCullingFunction m_Culling = nullptr;
    int32_t m_ScriptObjectHandle = -1;
    int32_t m_ListIndex = -1;
    std::vector<std::unique_ptr<InstancedMeshRenderer>> m_Batches;
    dynamic_array<SceneNode> m_Nodes{kMemRenderer};
    dynamic_array<AABB> m_Bounds{kMemRenderer};
    dynamic_array<int32_t> m_InstanceCounts{kMemRenderer};
};

// The size of the group list (removed groups' null entries included).
int32_t GetBatchRendererGroupListSize();
BatchRendererGroup* GetBatchRendererGroup(int32_t index);

// Null without any group in the list; else the context of this cull, every group's culling started.
BatchCullingContextSet* CullBatchRendererGroups(int32_t planeCount, const Vector4f* planes, const LODParameters& lod,
                                                uint64_t sceneCullingMask);
// Waits for every record's fence.
void SyncBatchRendererGroupCulling(BatchCullingContextSet* context);
void RetainBatchCullingContext(BatchCullingContextSet* context);
// Drops one reference; the last frees every record's arrays and the context. Null does nothing.
void ReleaseBatchCullingContext(BatchCullingContextSet* context);
// The visible instance indices of a batch of group `group` in the context: empty for a visible count
// below 1 (no node is made for it).
int32_t GetVisibleBatchInstances(const BatchCullingContextSet& context, int32_t group, int32_t batch,
                                 const int32_t** indices);
