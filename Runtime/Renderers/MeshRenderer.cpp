#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Renderers/FollowedTransformTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/LookAheadLoop.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <typeinfo>

QUARN_IMPLEMENT_OBJECT(MeshRenderer, 23, "", TypeFlags::None)

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", kMetaHidden);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(MeshRenderer)

namespace MeshRendererCpp
{
// The renderers alone on their objects, listed under the transforms they follow. Kept to the end
// of the process (it frees its entries once the last renderer leaves it).
FollowedTransformTable& FollowedTransforms()
{
    static FollowedTransformTable& table = *new FollowedTransformTable(kMemRenderer);
    return table;
}

// A listed renderer is its transform's when the two share the object: a transform made at the
// address of a destroyed one, on another object, is looked up in its object's component list.
MeshRenderer* RendererOfTransform(Transform* transform)
{
    if (transform == nullptr)
        return nullptr;
    GameObject* gameObject = transform->GetGameObjectPtr();
    MeshRenderer* listed = FollowedTransforms().Find(transform);
    if (listed != nullptr && listed->GetGameObjectPtr() == gameObject)
        return listed;
    return gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
}

int32_t s_RegisteredCount = 0;
// How many entries ahead a preparation asks for a renderer's other records (its own record was asked
// for kRenderNodePrefetchDistance ahead).
constexpr int32_t kPreparationPrefetchDistance = kRenderNodePrefetchDistance / 2;
// Set in the mesh key of a node with additional streams (mesh IDs are 24-bit slots and lack it).
constexpr uint32_t kOwnStreamsKeyBit = 0x80000000u;
// How far along the mesh's user list, each way, a renderer looks for a record it can share.
constexpr int32_t kSharedDataSearchSteps = 4;

// An update's job data: the frame, then room for every registered MeshRenderer (one for an update of
// a single renderer) in the list of renderers left to the finishing callback.
struct MeshRendererUpdateData
{
    RendererFrameUpdateData frameData;
    std::atomic<uint32_t> deferredCount{0};
    uint32_t capacity = 0;
    MeshRenderer** deferred = nullptr;
};

RendererUpdateJobData* CreateUpdateData(RendererScene& scene, uint32_t capacity)
{
    auto* data = new MeshRendererUpdateData();
    InitRendererUpdateJobData(data->frameData.header, &scene);
    data->frameData.frame = GetRendererUpdateFrame();
    data->capacity = capacity;
    data->deferred = capacity > 0 ? new MeshRenderer*[capacity] : nullptr;
    return &data->frameData.header;
}

RendererUpdateJobData* CreateBatchUpdateData(RendererScene& scene, MemLabelId)
{
    return CreateUpdateData(scene, static_cast<uint32_t>(std::max(s_RegisteredCount, 0)));
}

RendererUpdateJobData* CreateSingleUpdateData(RendererScene& scene, BaseRenderer&, MemLabelId)
{
    return CreateUpdateData(scene, 1);
}

// The deferred renderers follow their static-batch roots, resolved here on the main thread.
void FinishUpdateData(RendererUpdateJobData* header, MemLabelId)
{
    auto* data = reinterpret_cast<MeshRendererUpdateData*>(header);
    const uint32_t count = std::min(data->deferredCount.load(std::memory_order_acquire), data->capacity);
    for (uint32_t i = 0; i < count; ++i)
        UpdateRendererWorldMatrix(*data->deferred[i], data->frameData.frame);
    delete[] data->deferred;
    delete data;
}

// The update walks, per changed transform, records that lie apart in memory: the hierarchy slot, the
// transform and the table entry its address leads to, the renderer listed there. Each look-ahead
// stage asks for one link, read from the link the stage before asked for.
constexpr size_t kUpdateStages = 3;

void PrefetchUpdateStage(const TransformAccess& access, size_t stage)
{
    KeepPrefetchingCall();
    TransformHierarchy& hierarchy = *access.hierarchy;
    if (stage == kUpdateStages - 1)
    {
        __builtin_prefetch(&hierarchy);
        __builtin_prefetch(hierarchy.slotTransform + access.index);
        __builtin_prefetch(hierarchy.localTRS + access.index);
        return;
    }
    Transform* transform = hierarchy.slotTransform[access.index];
    if (transform == nullptr)
        return;
    if (stage == kUpdateStages - 2)
    {
        PrefetchRecord(transform, sizeof(Transform));
        if (const void* entry = FollowedTransforms().GetSearchStart(transform))
            __builtin_prefetch(entry);
        return;
    }
    if (MeshRenderer* renderer = FollowedTransforms().Find(transform))
        PrefetchRecord(renderer, sizeof(MeshRenderer));
}

// Each changed transform's MeshRenderer takes its new world matrix. A statically batched renderer
// follows its render transform: the identity transform when it has no static-batch root, applied
// here; a root is resolved only on the main thread, so such a renderer joins the deferred list.
void UpdateJob(void* jobData, uint32_t, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    auto* data = static_cast<MeshRendererUpdateData*>(jobData);
    const LookAheadLoop loop{count, 4, kUpdateStages};
    loop.Run([transforms](size_t i, size_t stage) { PrefetchUpdateStage(transforms[i], stage); },
             [transforms, data](size_t i) {
                 const TransformAccess& access = transforms[i];
                 Transform* transform = access.hierarchy->slotTransform[access.index];
                 MeshRenderer* renderer = RendererOfTransform(transform);
                 if (renderer == nullptr)
                     return;
                 if (!renderer->IsPartOfStaticBatch())
                 {
                     // The render transform is the game object's own, the one that changed.
                     renderer->ApplyWorldMatrix(transform->GetLocalToWorldMatrix(), data->frameData.frame);
                     return;
                 }
                 if (renderer->GetStaticBatchRoot().GetInstanceID() != 0)
                 {
                     const uint32_t slot = data->deferredCount.fetch_add(1, std::memory_order_relaxed);
                     if (slot < data->capacity)
                         data->deferred[slot] = renderer;
                     return;
                 }
                 UpdateRendererWorldMatrix(*renderer, data->frameData.frame);
             });
}

void OnMeshChanged(Object* receiver, int32_t, MessageData*)
{
    static_cast<MeshRenderer*>(receiver)->UpdateCachedMeshes();
}

void OnMeshDeleted(Object* receiver, int32_t, MessageData* data)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted(data != nullptr ? dynamic_cast<Mesh*>(data->GetObject()) : nullptr);
}

template <bool kOnJob> void PrepareMeshRenderers(RenderNodeQueuePrepareJobContext& job)
{
    const bool probes = (job.context->flags & kPrepareComputeProbes) != 0;
    PrepareRenderNodeRun<MeshRenderer>(job, kOnJob, [probes](MeshRenderer& renderer, RenderNodeQueuePrepareJobContext& run) {
        // The run asked for each renderer's record further ahead; a renderer read from it here asks
        // for the records its preparation reads beside it.
        if (run.position + kPreparationPrefetchDistance < run.endPosition)
        {
            const SceneNode& ahead = run.nodes[run.visibleIndices[run.position + kPreparationPrefetchDistance]];
            if (ahead.renderer != nullptr && typeid(*ahead.renderer) == typeid(MeshRenderer))
                static_cast<const MeshRenderer*>(ahead.renderer)->PrefetchNodeRecords();
        }
        return renderer.PrepareRenderNode(run.outputNodes[run.outputIndex], run.cursor, GetCurrentLODFade(run), probes,
                                          kOnJob);
    });
}
} // namespace MeshRendererCpp
using namespace MeshRendererCpp;

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, RendererType::MeshRenderer)
{
    m_MeshUser.owner = this;
    m_StreamsUser.owner = this;
}

MeshRenderer::~MeshRenderer()
{
    OnStopFollowingTransform();
    DropRenderingData();
    Relink(m_MeshUser, m_CachedMesh, nullptr);
    Relink(m_StreamsUser, m_CachedAdditionalVertexStreams, nullptr);
}

void MeshRenderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMesh, &MeshRendererCpp::OnMeshChanged,
                                    kOnDidModifyMesh.parameterType);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMeshBounds, &MeshRendererCpp::OnMeshChanged,
                                    kOnDidModifyMeshBounds.parameterType);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMeshDelete, &MeshRendererCpp::OnMeshDeleted,
                                    kOnDidModifyMeshDelete.parameterType);
    RegisterRendererTypeCallbacks(RendererType::MeshRenderer, &PrepareMeshRenderers<false>, &PrepareMeshRenderers<true>);
}

void MeshRenderer::RegisterUpdateCallbacks()
{
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    if (manager == nullptr || manager->IsRegistered(RendererType::MeshRenderer))
        return;
    manager->RegisterType(RendererType::MeshRenderer, 0, &MeshRendererCpp::UpdateJob, &MeshRendererCpp::CreateBatchUpdateData,
                          &MeshRendererCpp::CreateSingleUpdateData, &MeshRendererCpp::FinishUpdateData);
}

int32_t MeshRenderer::GetRegisteredCount()
{
    return s_RegisteredCount;
}

void MeshRenderer::OnAddedToScene()
{
    Super::OnAddedToScene();
    ++s_RegisteredCount;
}

void MeshRenderer::OnRemovedFromScene()
{
    --s_RegisteredCount;
    Super::OnRemovedFromScene();
}

void MeshRenderer::OnFollowTransform(Transform* own, bool alone)
{
    OnStopFollowingTransform();
    if (alone && FollowedTransforms().Add(own, this))
        m_ListedTransform = own;
}

void MeshRenderer::OnStopFollowingTransform()
{
    FollowedTransforms().Remove(m_ListedTransform, this);
    m_ListedTransform = nullptr;
}

void MeshRenderer::PreDestroyCleanup()
{
    DropRenderingData();
    Relink(m_MeshUser, m_CachedMesh, nullptr);
    Relink(m_StreamsUser, m_CachedAdditionalVertexStreams, nullptr);
    m_CachedMesh = nullptr;
    m_CachedAdditionalVertexStreams = nullptr;
    Super::PreDestroyCleanup();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    RegisterUpdateCallbacks();
    Super::AwakeFromLoad(mode);
    UpdateCachedMeshes();
}

void MeshRenderer::SetMeshID(int32_t meshID)
{
    m_Mesh = meshID;
    UpdateCachedMeshes();
}

void MeshRenderer::SetAdditionalVertexStreams(Mesh* mesh)
{
    m_AdditionalVertexStreams = PPtr<Mesh>(mesh);
    UpdateCachedMeshes();
}

void MeshRenderer::Relink(MeshUserNode& node, Mesh* from, Mesh* to)
{
    if (from != nullptr && node.IsLinked())
        from->RemoveObjectUser(node);
    if (to != nullptr)
        to->AddObjectUser(node);
}

void MeshRenderer::UpdateCachedMeshes()
{
    DropRenderingData();
    Mesh* mesh = PPtr<Mesh>(m_Mesh).Resolve();
    if (mesh != m_CachedMesh)
    {
        if (m_CachedMesh != nullptr)
            ClearStaticBatchInfo();
        Relink(m_MeshUser, m_CachedMesh, mesh);
        m_CachedMesh = mesh;
    }
    Mesh* streams = m_AdditionalVertexStreams.Resolve();
    if (streams != m_CachedAdditionalVertexStreams)
    {
        Relink(m_StreamsUser, m_CachedAdditionalVertexStreams, streams);
        m_CachedAdditionalVertexStreams = streams;
    }
    UpdateLocalBounds();
}

void MeshRenderer::OnMeshDeleted(Mesh* deleted)
{
    DropRenderingData();
    // Only the deleted mesh is forgotten: the other one stays drawn (an unknown sender forgets both).
    if (deleted == nullptr || deleted == m_CachedMesh)
    {
        Relink(m_MeshUser, m_CachedMesh, nullptr);
        m_CachedMesh = nullptr;
    }
    if (deleted == nullptr || deleted == m_CachedAdditionalVertexStreams)
    {
        Relink(m_StreamsUser, m_CachedAdditionalVertexStreams, nullptr);
        m_CachedAdditionalVertexStreams = nullptr;
    }
    UpdateLocalBounds();
}

void MeshRenderer::UpdateLocalBounds()
{
    AABB bounds;
    if (m_CachedMesh != nullptr)
    {
        const int32_t first = GetStaticBatchFirstSubMesh();
        const int32_t count = GetStaticBatchSubMeshCount();
        const int32_t subMeshes = m_CachedMesh->GetSubMeshCount();
        if (count == 0)
            bounds = m_CachedMesh->GetBounds();
        else if (count == 1 && first < subMeshes)
            bounds = m_CachedMesh->GetSubMesh(first).localAABB;
        else
        {
            Vector3f low(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity());
            Vector3f high = -low;
            for (int32_t i = first; i < first + count && i < subMeshes; ++i)
            {
                const AABB& box = m_CachedMesh->GetSubMesh(i).localAABB;
                const Vector3f boxLow = box.m_Center - box.m_Extent;
                const Vector3f boxHigh = box.m_Center + box.m_Extent;
                low = Vector3f(std::min(low.x, boxLow.x), std::min(low.y, boxLow.y), std::min(low.z, boxLow.z));
                high = Vector3f(std::max(high.x, boxHigh.x), std::max(high.y, boxHigh.y), std::max(high.z, boxHigh.z));
            }
            if (low.x <= high.x)
                bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
        }
    }
    SetLocalBounds(bounds);
    if (!IsInScene() || GetRendererUpdateManagerPtr() == nullptr)
        UpdateRendererWorldMatrix(*this, GetRendererUpdateFrame());
}

int32_t MeshRenderer::GetStaticBatchIndex() const
{
    return m_CachedMesh != nullptr && IsPartOfStaticBatch() ? m_CachedMesh->GetInstanceID() : 0;
}

void MeshRenderer::DropRenderingData()
{
    for (MeshRenderingData** data : {&m_MeshData, &m_StreamsData})
    {
        if (*data != nullptr)
            (*data)->Release();
        *data = nullptr;
    }
}

MeshRenderingData* MeshRenderer::FindSharedRenderingData(const MeshUserNode& user, const MeshRenderingData& made,
                                                          const GfxDevice* device) const
{
    // Renderers of one mesh mostly link one after another; a few steps each way find one of them.
    for (const bool forward : {true, false})
    {
        const MeshUserNode* node = forward ? user.next : user.prev;
        for (int32_t step = 0; step < kSharedDataSearchSteps && node != nullptr && node->owner != nullptr; ++step)
        {
            const MeshRenderer* other = dynamic_cast<const MeshRenderer*>(node->owner);
            if (other != nullptr && other != this && other->m_DataDevice == device)
            {
                MeshRenderingData* data = node == &other->m_MeshUser ? other->m_MeshData : other->m_StreamsData;
                if (data != nullptr && data->HasSameContent(made))
                    return data;
            }
            node = forward ? node->next : node->prev;
        }
    }
    return nullptr;
}

MeshRenderingData* MeshRenderer::GetRenderingData(Mesh* mesh, MeshRenderingData*& cache, const MeshUserNode& user)
{
    if (mesh == nullptr)
        return nullptr;
    // Pending edits upload first and may give the mesh new buffers; another device has other buffers.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (cache != nullptr && (mesh->GetDirtyFlags() != 0 || device != m_DataDevice))
    {
        cache->Release();
        cache = nullptr;
    }
    if (cache == nullptr && device != nullptr)
    {
        cache = MeshRenderingData::Create(*device, *mesh, kMemRenderer);
        m_DataDevice = device;
        // A MeshRenderer never changes its record after it is made, so one of the same content serves
        // every renderer of the mesh: their nodes then count one record instead of one each.
        if (cache != nullptr)
            if (MeshRenderingData* shared = FindSharedRenderingData(user, *cache, device))
            {
                cache->Release();
                shared->AddRef();
                cache = shared;
            }
    }
    return cache;
}

MeshRenderingData* MeshRenderer::GetCurrentRenderingData(const Mesh* mesh, MeshRenderingData* cache) const
{
    if (cache == nullptr || mesh->GetDirtyFlags() != 0 || GetUncheckedGfxDevice() != m_DataDevice)
        return nullptr;
    return cache;
}

RenderNodePrepareResult MeshRenderer::PrepareRenderNode(RenderNode& node, RenderNodeDataCursor& cursor,
                                                        uint32_t lodFade, bool computeProbes, bool onJob)
{
    if (m_CachedMesh == nullptr)
        return RenderNodePrepareResult::None;
    // The streams of a second mesh do not fit a combined static-batch mesh.
    Mesh* streamsMesh = IsPartOfStaticBatch() ? nullptr : m_CachedAdditionalVertexStreams;
    MeshRenderingData* mesh = nullptr;
    MeshRenderingData* streams = nullptr;
    if (onJob)
    {
        mesh = GetCurrentRenderingData(m_CachedMesh, m_MeshData);
        streams = streamsMesh != nullptr ? GetCurrentRenderingData(streamsMesh, m_StreamsData) : nullptr;
        if (mesh == nullptr || (streamsMesh != nullptr && streams == nullptr))
            return RenderNodePrepareResult::Deferred;
    }
    else
    {
        mesh = GetRenderingData(m_CachedMesh, m_MeshData, m_MeshUser);
        if (mesh == nullptr)
            return RenderNodePrepareResult::None;
        streams = GetRenderingData(streamsMesh, m_StreamsData, m_StreamsUser);
    }
    if (!FillCommonRenderNode(node, cursor, lodFade, computeProbes, onJob))
        return RenderNodePrepareResult::Deferred;
    SetupMeshRenderNode(cursor, node, mesh, streams, m_CachedMesh->GetSharedMeshData());
    node.drawFlags = RenderNodeBatchFlags::kBatchable |
                     (IsPartOfStaticBatch() ? 0u : RenderNodeBatchFlags::kNotStaticallyBatched);
    // Nodes of one mesh may share an instanced draw; one with streams of its own shares with none.
    node.meshWord = streams == nullptr ? m_CachedMesh->GetMeshID()
                                       : kOwnStreamsKeyBit | (static_cast<uint32_t>(GetInstanceID()) & ~kOwnStreamsKeyBit);
    return RenderNodePrepareResult::Written;
}

int32_t MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    const RenderNodePrepareResult result = PrepareRenderNode(queue.GetNode(request.outputIndex), queue.GetDataCursor(),
                                                             request.lodFade, true, false);
    return result == RenderNodePrepareResult::Written ? static_cast<int32_t>(request.outputIndex) : -1;
}
