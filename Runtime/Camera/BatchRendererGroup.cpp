/*
 * Culls groups of instanced mesh batches and turns the visible ones into render nodes.
 * CullBatchRendererGroups lays out one record per slot of the group list, and a native or script
 * callback fills in which instances are visible. PrepareBegin then ties that context's lifetime to
 * the queue, and PrepareBatchNode makes one node per batch that points into the context's index
 * array instead of copying it. The draw callbacks read those indices later, and the cleanup
 * callback drops the node's references. A group's list index links its batches to their culling
 * record, so it must not change while the group lives.
 */
#include "Runtime/Camera/BatchRendererGroup.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace BatchRendererGroupCpp
{
// One list shared by registration, culling and preparation. Slots of removed groups hold null, so
// readers must check each entry.
std::vector<BatchRendererGroup*>& GetList()
{
    static std::vector<BatchRendererGroup*> list;
    return list;
}

BatchScriptCullingFunction s_ScriptCulling = nullptr;

// Returns null for a count of 0 and otherwise default-built values, so a group with no batches or
// instances gets null arrays. The memory goes back through FreeArray, which names the same label.
template <class T> T* AllocateArray(size_t count)
{
    if (count == 0)
        return nullptr;
    T* values = static_cast<T*>(AllocateWithLabel(sizeof(T) * count, kMemTempJobAlloc, alignof(T), __FILE__, __LINE__));
    std::fill(values, values + count, T());
    return values;
}

void FreeArray(void* values)
{
    if (values != nullptr)
        FreeWithLabel(values, kMemTempJobAlloc);
}

// A batch node draws alone (the batcher never joins it to a run), and an instanced pass hands it
// to the instanced draw as a run of its own.
constexpr uint32_t kDrawsItsOwnInstances = 1u << 3;
constexpr uint32_t kBatchNodeDrawFlags = RenderNodeBatchFlags::kNotStaticallyBatched | kDrawsItsOwnInstances;
constexpr int32_t kOddNegativeScaleBit = 1 << 2;

// The new sheet gains its reference before the old one loses its own. Passing the sheet already
// held would otherwise drop what may be its last reference and then store a dead pointer.
void ReplaceSheet(ShaderPropertySheet*& held, ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->AddRef();
    if (held != nullptr)
        held->Release();
    held = sheet;
}

// Fits the queue's untyped cleanup slot, so the pointer registered with it has to be a
// BatchCullingContextSet.
void ReleaseContextSlot(void* context)
{
    ReleaseBatchCullingContext(static_cast<BatchCullingContextSet*>(context));
}

// The queue releases the cull's context after its nodes, which point into its visible indices; the
// preparation jobs wait for every group's culling.
void* PrepareBegin(RenderNodeQueuePrepareContext& context)
{
    BatchCullingContextSet* culling = context.batchCulling;
    if (culling == nullptr)
        return nullptr;
    // The reference is taken before the slot is registered, because the slot's callback gives
    // exactly one back. When registration fails no callback will do so, hence the release in that
    // branch.
    RetainBatchCullingContext(culling);
    if (!context.queue->AddCleanupSlot(static_cast<int>(RendererType::BatchRendererGroup), &ReleaseContextSlot, culling))
    {
        ReleaseBatchCullingContext(culling);
        return nullptr;
    }
    for (const BatchCullingContext& record : culling->records)
        if (record.fence.HasJob())
            context.dependencies.push_back(record.fence);
    // The main thread brings every batch's mesh data up to date here, so the jobs read it only.
    for (size_t g = 0; g < GetList().size() && g < culling->records.size(); ++g)
        if (BatchRendererGroup* group = GetList()[g])
            for (int32_t b = 0; b < group->GetBatchCount(); ++b)
                if (culling->records[g].batchVisibility != nullptr && culling->records[g].batchVisibility[b].visibleCount > 0)
                    group->GetBatchRenderer(b).GetMeshData();
    return culling;
}

// None leaves the batch out, Deferred sends it from a job to the main thread, and Written means
// the node is complete. Every exit other than Written comes before the first reference is taken,
// so an abandoned entry has nothing to undo.
RenderNodePrepareResult PrepareBatchNode(InstancedMeshRenderer& renderer, RenderNodeQueuePrepareJobContext& job,
                                         bool onJob)
{
    const BatchCullingContextSet* culling =
        static_cast<const BatchCullingContextSet*>(job.context->typeData[static_cast<int>(RendererType::BatchRendererGroup)]);
    if (culling == nullptr || renderer.meshInstanceID == 0)
        return RenderNodePrepareResult::None;
    const int32_t* visible = nullptr;
    const int32_t visibleCount = GetVisibleBatchInstances(*culling, renderer.groupIndex, renderer.batchIndex, &visible);
    if (visibleCount < 1)
        return RenderNodePrepareResult::None;
    const bool probes = (job.context->flags & kPrepareComputeProbes) != 0;
    const uint32_t usage = (renderer.GetDataBlock().rendererFlags & RendererFlags::kLightProbeUsageMask) >>
                           RendererFlags::kLightProbeUsageShift;
    // The volume's look-up reads the object registry, which only the main thread may.
    if (onJob && probes && usage != 0 && renderer.proxyVolumeInstanceID != 0)
        return RenderNodePrepareResult::Deferred;
    // A job may only use mesh data that already exists, since GetMeshData looks up objects and can
    // create buffers. Null on a job therefore defers the entry, while null on the main thread
    // means the mesh or the device is gone and the batch is skipped.
    MeshRenderingData* mesh = onJob ? renderer.GetCurrentMeshData() : renderer.GetMeshData();
    if (mesh == nullptr)
        return onJob ? RenderNodePrepareResult::Deferred : RenderNodePrepareResult::None;

    RenderNode& node = job.outputNodes[job.outputIndex];
    // This has to be the first write to the node: it zeroes the preparation fields and would wipe
    // anything stored earlier.
    BaseRenderer::FillRenderNodeTransform(renderer, GetCurrentLODFade(job), node);
    node.lodMask = 0;
    node.instanceID = 0;
    // Materials first, so a job that gives the entry up holds no reference.
    if (onJob)
    {
        if (!BaseRenderer::FlattenSharedMaterialsJob(renderer, job.cursor, node))
            return RenderNodePrepareResult::Deferred;
    }
    else
        BaseRenderer::FlattenSharedMaterials(renderer, job.cursor, node);
    // With a count of 1 the node takes the single-sheet form, null included, and holds its own
    // reference. The renderer can switch to another sheet before the node is drawn.
    ShaderPropertySheet* shared = renderer.GetSharedProperties();
    BaseRenderer::FillRenderNodeCustomProperties(&shared, 1, job.cursor, node);
    if (probes && usage != 0)
    {
        const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManagerPtr();
        // On a job the instance ID is 0 by now, as entries with a volume were deferred above.
        // Without a manager the index is -1.
        const int32_t volume = volumes != nullptr ? volumes->GetProbeVolumeIndex(renderer.proxyVolumeInstanceID) : -1;
        // lightProbeHint is passed by reference: the walk starts from the cell found last time and
        // writes the new one back for the next preparation.
        BaseRenderer::FillRenderNodeProbes(0, renderer.lightProbeHint, volume, node);
    }
    else
        BaseRenderer::ClearRenderNodeProbes(node);

    // The cursor hands out raw bytes and no constructor runs, so the fields are assigned one by
    // one below.
    BatchRenderNodeData* data = static_cast<BatchRenderNodeData*>(job.cursor.Allocate(sizeof(BatchRenderNodeData)));
    // The node's own reference keeps the buffers alive if the renderer drops its mesh data before
    // the draw. CleanupBatchRenderNode gives it back.
    mesh->AddRef();
    data->mesh = mesh;
    data->instanceProperties = renderer.GetInstanceProperties();
    if (data->instanceProperties != nullptr)
        data->instanceProperties->AddRef();
    // Points into the culling context's array, which stays valid through the reference
    // PrepareBegin registered with the queue.
    data->visibleIndices = visible;
    data->visibleCount = visibleCount;
    data->groupIndex = renderer.groupIndex;
    data->batchIndex = renderer.batchIndex;
    // Bit 2 has the value 4, so a transformType of 5 stores 1 and a transformType of 3 stores 0.
    data->oddNegativeScale = (node.transformType & kOddNegativeScaleBit) != 0 ? 1 : 0;
    node.customData = data;
    // The cast keeps the bits of a negative ID, so -2 becomes 4294967294 and different meshes
    // still have different words.
    node.meshWord = static_cast<uint32_t>(renderer.meshInstanceID);
    node.drawFlags = kBatchNodeDrawFlags;
    node.drawCallback = &DrawBatchRenderNode;
    node.batchedDrawCallback = &DrawBatchRenderNodesInstanced;
    node.cleanupCallback = &CleanupBatchRenderNode;
    return RenderNodePrepareResult::Written;
}

// The thread kind is a template argument so that the lambda can use it without a capture, and each
// instantiation has the plain function signature that registration takes.
template <bool kOnJob> void PrepareBatchNodes(RenderNodeQueuePrepareJobContext& job)
{
    PrepareRenderNodeRun<InstancedMeshRenderer>(job, kOnJob, [](InstancedMeshRenderer& renderer,
                                                                RenderNodeQueuePrepareJobContext& run) {
        return PrepareBatchNode(renderer, run, kOnJob);
    });
}

int32_t ObjectToWorldArrayName()
{
    // The name is resolved on the first call only; later draws reuse the ID.
    static const int32_t s_Name = FastPropertyName::ToID("quarn_ObjectToWorldArray");
    return s_Name;
}
} // namespace BatchRendererGroupCpp

InstancedMeshRenderer::~InstancedMeshRenderer()
{
    DropMeshData();
    BatchRendererGroupCpp::ReplaceSheet(m_SharedProperties, nullptr);
    BatchRendererGroupCpp::ReplaceSheet(m_InstanceProperties, nullptr);
}

// A slot out of range reads as 0, the same as an empty slot.
int32_t InstancedMeshRenderer::GetMaterialInstanceID(int32_t slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < materials.size() ? materials[slot] : 0;
}

void InstancedMeshRenderer::SetSharedProperties(ShaderPropertySheet* sheet)
{
    BatchRendererGroupCpp::ReplaceSheet(m_SharedProperties, sheet);
}

void InstancedMeshRenderer::SetInstanceProperties(ShaderPropertySheet* sheet)
{
    BatchRendererGroupCpp::ReplaceSheet(m_InstanceProperties, sheet);
}

// Clearing the pointer makes a repeated call harmless, which GetMeshData and the destructor rely
// on.
void InstancedMeshRenderer::DropMeshData()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
}

// Main thread only, as it reads the object registry and may create buffers. The pointer returned
// is borrowed: whoever keeps it longer than the renderer does must add a reference, as
// PrepareBatchNode does.
MeshRenderingData* InstancedMeshRenderer::GetMeshData()
{
    // The cast also yields null when the ID names no object or one that is not a mesh. The stale
    // data is then dropped too.
    Mesh* mesh = dynamic_cast<Mesh*>(InstanceIDToObject(meshInstanceID));
    GfxDevice* device = GetUncheckedGfxDevice();
    if (mesh == nullptr || device == nullptr)
    {
        DropMeshData();
        return nullptr;
    }
    // Pending edits upload first and may give the mesh new buffers; another device has other buffers.
    if (m_MeshData != nullptr && (mesh->GetDirtyFlags() != 0 || device != m_MeshDataDevice))
        DropMeshData();
    if (m_MeshData == nullptr)
    {
        m_MeshData = MeshRenderingData::Create(*device, *mesh, kMemRenderer);
        m_MeshDataDevice = device;
    }
    return m_MeshData;
}

// The job-side counterpart of GetMeshData: it touches neither the registry nor the mesh and
// compares only the device. Noticing edits to the mesh is left to the main-thread call.
MeshRenderingData* InstancedMeshRenderer::GetCurrentMeshData() const
{
    return m_MeshData != nullptr && GetUncheckedGfxDevice() == m_MeshDataDevice ? m_MeshData : nullptr;
}

// The path without instancing: buffers and properties are set up once, then each visible instance
// gets its own draw with its own world matrix.
void DrawBatchRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels, int32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const BatchRenderNodeData* data = static_cast<const BatchRenderNodeData*>(node.customData);
    // Without instance properties there is no matrix array, so no instance could be placed.
    if (data == nullptr || data->mesh == nullptr || data->instanceProperties == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers buffers;
    if (!data->mesh->SetupDrawBuffers(device, vertexChannels, subMeshIndex, IsTessellationStageActive(device), nullptr,
                                      buffers))
        return;
    SetupRenderNodeCustomProps(device, node, subMeshIndex);
    const dynamic_array<Matrix4x4f> matrices =
        data->instanceProperties->GetMatrixArray(BatchRendererGroupCpp::ObjectToWorldArrayName());
    device.SetNegativeScaleFlip(data->oddNegativeScale != 0);
    for (int32_t i = 0; i < data->visibleCount; ++i)
    {
        const int32_t instance = data->visibleIndices[i];
        // The indices come from a culling callback and the matrices from a property sheet, so
        // their sizes need not agree. With 4 matrices and visible indices 0, 5 and 2, instances 0
        // and 2 are drawn and 5 is skipped.
        if (instance < 0 || static_cast<size_t>(instance) >= matrices.size())
            continue;
        device.SetWorldMatrix(matrices[instance]);
        device.DrawBuffers(buffers.streams.indexBuffer, buffers.range.topology, buffers.streams.vertexBuffers,
                           buffers.streams.strides, buffers.streams.streamCount, &buffers.range, 1, buffers.declaration);
    }
    // The flip is device state and would otherwise carry over into the draws of later nodes.
    device.SetNegativeScaleFlip(false);
}

void DrawBatchRenderNodesInstanced(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
                                   uint32_t vertexChannels, const RenderNodeRunContext& context)
{
    // Entries are not merged: each one is already a set of instances with its own mesh, properties
    // and index list.
    for (uint32_t e = 0; e < entryCount; ++e)
    {
        const RenderNode& node = queue.GetNode(entries[e].nodeIndex);
        const BatchRenderNodeData* data = static_cast<const BatchRenderNodeData*>(node.customData);
        if (data == nullptr || data->mesh == nullptr || data->visibleCount < 1)
            continue;
        // Lacking an instancing batcher or a device, the entry falls back to one draw per
        // instance.
        if (context.instancing == nullptr || context.device == nullptr)
        {
            DrawBatchRenderNode(queue, entries[e].nodeIndex, vertexChannels, entries[e].subMeshIndex);
            continue;
        }
        SetupRenderNodeCustomProps(*context.device, node, entries[e].subMeshIndex);
        InstancedDrawInfo info;
        info.negativeScale = data->oddNegativeScale != 0;
        context.instancing->RenderMeshInstances(*context.device, &queue, data->instanceProperties, info, *data->mesh,
                                                entries[e].subMeshIndex, vertexChannels, data->visibleIndices,
                                                data->visibleCount);
    }
}

// Releases what PrepareBatchNode added. Resetting the data afterwards leaves null pointers, so a
// second call releases nothing. The block itself came from the cursor and is not freed here.
void CleanupBatchRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    BatchRenderNodeData* data = static_cast<BatchRenderNodeData*>(node.customData);
    if (data == nullptr)
        return;
    if (data->mesh != nullptr)
        data->mesh->Release();
    if (data->instanceProperties != nullptr)
        data->instanceProperties->Release();
    *data = BatchRenderNodeData();
}

void RegisterBatchRendererGroupCallbacks()
{
    using namespace BatchRendererGroupCpp;
    RegisterRendererTypeCallbacks(RendererType::BatchRendererGroup, &PrepareBatchNodes<false>, &PrepareBatchNodes<true>,
                                  &PrepareBegin, nullptr, nullptr);
}

void SetBatchScriptCullingFunction(BatchScriptCullingFunction function)
{
    BatchRendererGroupCpp::s_ScriptCulling = function;
}

BatchRendererGroup::BatchRendererGroup(BatchCullingFunction culling, int32_t scriptObjectHandle)
    : m_Culling(culling), m_ScriptObjectHandle(scriptObjectHandle)
{
    // The index is the list size before the push: with three slots in the list the new group gets
    // 3. AddBatch copies it into every batch.
    std::vector<BatchRendererGroup*>& list = BatchRendererGroupCpp::GetList();
    // A removed group's slot is taken again only at the end, so the other groups keep their lists.
    m_ListIndex = static_cast<int32_t>(list.size());
    list.push_back(this);
}

BatchRendererGroup::~BatchRendererGroup()
{
    std::vector<BatchRendererGroup*>& list = BatchRendererGroupCpp::GetList();
    // The slot is nulled, not erased, so later groups keep their indices. Removing B from A, B, C
    // leaves A, null, C; removing C then shrinks the list to A, and the next group gets index 1.
    if (m_ListIndex >= 0 && static_cast<size_t>(m_ListIndex) < list.size())
        list[m_ListIndex] = nullptr;
    // The list shrinks back over trailing removed groups; with none left culling has six lists again.
    while (!list.empty() && list.back() == nullptr)
        list.pop_back();
}

// Bounds, nodes, instance counts and renderers are parallel arrays, and the index returned picks
// the same batch in each. All four must grow together.
int32_t BatchRendererGroup::AddBatch(int32_t meshInstanceID, int32_t instanceCount, const AABB& bounds, uint32_t layer)
{
    // Allocated on its own so that its address survives growth of the batch array; the scene node
    // keeps that address as a plain pointer.
    auto renderer = std::make_unique<InstancedMeshRenderer>();
    renderer->meshInstanceID = meshInstanceID;
    renderer->groupIndex = m_ListIndex;
    renderer->batchIndex = static_cast<int32_t>(m_Batches.size());
    renderer->SetLayer(layer);
    renderer->GetDataBlock().localToWorld = Matrix4x4f::Identity;
    renderer->SetWorldBounds(bounds);
    SceneNode node;
    node.renderer = renderer.get();
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    // A negative count becomes 0, since culling sums the counts into offsets that must not run
    // backwards.
    m_InstanceCounts.push_back(std::max(instanceCount, 0));
    m_Batches.push_back(std::move(renderer));
    return static_cast<int32_t>(m_Batches.size()) - 1;
}

// The list borrows the arrays' storage, so it holds only until the next AddBatch, which may move
// them.
RendererCullList BatchRendererGroup::GetCullList() const
{
    return RendererCullList{m_Bounds.data(), m_Nodes.data(), m_Nodes.size()};
}

// Counts the null slots of removed groups as well, so it bounds the indices and is not the number
// of live groups.
int32_t GetBatchRendererGroupListSize()
{
    return static_cast<int32_t>(BatchRendererGroupCpp::GetList().size());
}

BatchRendererGroup* GetBatchRendererGroup(int32_t index)
{
    const std::vector<BatchRendererGroup*>& list = BatchRendererGroupCpp::GetList();
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : nullptr;
}

// Returns null when the list is empty. Otherwise the caller ends its use with
// ReleaseBatchCullingContext, which also waits for unfinished callback jobs.
BatchCullingContextSet* CullBatchRendererGroups(int32_t planeCount, const Vector4f* planes, const LODParameters& lod,
                                                uint64_t sceneCullingMask)
{
    using namespace BatchRendererGroupCpp;
    const std::vector<BatchRendererGroup*>& list = GetList();
    if (list.empty())
        return nullptr;
    BatchCullingContextSet* context = QUARN_NEW(BatchCullingContextSet, kMemRenderer);
    context->records.resize(list.size());
    for (size_t g = 0; g < list.size(); ++g)
    {
        BatchRendererGroup* group = list[g];
        // The record of a removed group stays as it was built, so the records after it still match
        // their groups' indices.
        if (group == nullptr)
            continue;
        BatchCullingContext& record = context->records[g];
        record.batchCount = group->GetBatchCount();
        record.planeCount = std::max(planeCount, 0);
        record.batchVisibility = AllocateArray<BatchVisibility>(static_cast<size_t>(record.batchCount));
        int32_t offset = 0;
        for (int32_t b = 0; b < record.batchCount; ++b)
        {
            // Batches get consecutive ranges of one shared index array: instance counts 3, 0 and 5
            // give offsets 0, 3 and 3 and a total of 8. The visible count starts at -1, which
            // GetVisibleBatchInstances reads as nothing visible until a callback writes a real
            // count.
            record.batchVisibility[b] = BatchVisibility{offset, group->GetInstanceCount(b), -1};
            offset += group->GetInstanceCount(b);
        }
        record.totalInstanceCount = offset;
        record.visibleIndices = AllocateArray<int32_t>(static_cast<size_t>(offset));
        record.cullingPlanes = AllocateArray<Vector4f>(static_cast<size_t>(record.planeCount));
        if (record.planeCount > 0 && planes != nullptr)
            std::copy(planes, planes + record.planeCount, record.cullingPlanes);
        // A native callback takes precedence over the script one. The script function is called
        // even for a group with nothing to cull, and it receives the record itself to fill in.
        if (BatchCullingFunction culling = group->GetCullingFunction())
        {
            // A native callback is called only with something to cull.
            if (record.batchCount > 0 && record.totalInstanceCount > 0)
                record.fence = culling(*group, record, lod);
        }
        else if (s_ScriptCulling != nullptr)
            s_ScriptCulling(group->GetScriptObjectHandle(), &record, &lod);
    }
    return context;
}

void SyncBatchRendererGroupCulling(BatchCullingContextSet* context)
{
    if (context == nullptr)
        return;
    for (BatchCullingContext& record : context->records)
        SyncFence(record.fence);
}

void RetainBatchCullingContext(BatchCullingContextSet* context)
{
    // Relaxed order is enough to add a reference, because the caller must already hold one that
    // keeps the context alive.
    if (context != nullptr)
        context->refCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseBatchCullingContext(BatchCullingContextSet* context)
{
    using namespace BatchRendererGroupCpp;
    // fetch_sub returns the count before the subtraction: of two holders, the first to release
    // sees 2 and leaves, the second sees 1 and frees. The acquire-release order lets the last one
    // see the others' writes.
    if (context == nullptr || context->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The last holder waits for the callbacks' jobs before their arrays go.
    SyncBatchRendererGroupCulling(context);
    for (BatchCullingContext& record : context->records)
    {
        FreeArray(record.cullingPlanes);
        FreeArray(record.batchVisibility);
        FreeArray(record.visibleIndices);
    }
    QUARN_DELETE(context, kMemRenderer);
}

// Any index out of range or batch without visible instances gives 0 and a null pointer, so callers
// need to test only the count.
int32_t GetVisibleBatchInstances(const BatchCullingContextSet& context, int32_t group, int32_t batch,
                                 const int32_t** indices)
{
    *indices = nullptr;
    if (group < 0 || static_cast<size_t>(group) >= context.records.size())
        return 0;
    const BatchCullingContext& record = context.records[group];
    if (batch < 0 || batch >= record.batchCount)
        return 0;
    const BatchVisibility& visibility = record.batchVisibility[batch];
    if (visibility.visibleCount < 1)
        return 0;
    *indices = record.visibleIndices + visibility.offset;
    // The callback's count is capped at the batch's own range, as reading further would run into
    // the next batch's indices. With offset 3, 5 instances and a reported 9, the result is 5,
    // covering entries 3 to 7.
    return std::min(visibility.visibleCount, visibility.instancesCount);
}
