/*
 * Turns an immediate mesh draw into a pooled renderer object and later into a node of the render
 * queue. DrawMeshImmediate reduces camera and material to instance IDs, has Create build and
 * register the renderer, then adds properties and probe settings to it. When nodes are prepared,
 * AddAsRenderNode fills the requested slot from that stored state, or returns -1 if there is
 * nothing to draw. The pools are shared static state: they must exist before the first Create and
 * must outlive the renderers, because operator delete hands each block back to the mesh pool.
 */
#include "Runtime/Camera/MeshIntermediateRenderer.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <new>

namespace MeshIntermediateRendererCpp
{
// Draw-mesh calls come in bursts of a few hundred a frame; one bubble holds this many.
constexpr uint32_t kRenderersPerBubble = 64;
// The pool hands out blocks of one fixed size, so this has to stay the size of the class placed in
// them; the class is final, so no larger derived object can end up in a block.
constexpr uint32_t kBlockSize = static_cast<uint32_t>(sizeof(MeshIntermediateRenderer));

MemoryPool* s_MeshPool = nullptr;
MemoryPool* s_ProceduralPool = nullptr;
MemoryPool* s_ProceduralIndirectPool = nullptr;

MemoryPool* MakePool(const char* name)
{
    // A bubble is sized in bytes: 64 blocks of kBlockSize. The alignment is passed along because
    // Create constructs the renderer directly in the raw block.
    return QUARN_NEW_ARGS(MemoryPool, kMemRenderer, kMemRenderer, name, kBlockSize, kBlockSize * kRenderersPerBubble,
                          static_cast<uint32_t>(alignof(MeshIntermediateRenderer)));
}

// Takes the pointer by reference so that the static itself becomes null. A second shut-down then
// does nothing, and a later start-up sees that it has to make the pools again.
void FreePool(MemoryPool*& pool)
{
    if (pool != nullptr)
        QUARN_DELETE(pool, kMemRenderer);
    pool = nullptr;
}

// Flag bits 13..17: the reflection-probe and light-probe usages.
constexpr uint32_t kProbeFlagsMask = RendererFlags::kReflectionProbeUsageMask | RendererFlags::kLightProbeUsageMask;
// Usage 2 samples a light-probe proxy volume.
constexpr int32_t kUseProxyVolume = 2;
// The mesh renderers' draw flags: batchable, not part of a static batch.
constexpr uint32_t kMeshDrawFlags = RenderNodeBatchFlags::kBatchable | RenderNodeBatchFlags::kNotStaticallyBatched;
} // namespace MeshIntermediateRendererCpp

void CreateIntermediateRendererPools()
{
    using namespace MeshIntermediateRendererCpp;
    // The mesh pool stands for all three, as they are made and destroyed together; a repeated
    // start-up keeps the existing pools and the blocks in them.
    if (s_MeshPool != nullptr)
        return;
    s_MeshPool = MakePool("MeshIntermediateRenderer");
    s_ProceduralPool = MakePool("ProceduralIntermediateRenderer");
    s_ProceduralIndirectPool = MakePool("ProceduralIndirectIntermediateRenderer");
}

void DestroyIntermediateRendererPools()
{
    using namespace MeshIntermediateRendererCpp;
    FreePool(s_MeshPool);
    FreePool(s_ProceduralPool);
    FreePool(s_ProceduralIndirectPool);
}

MemoryPool* GetMeshIntermediateRendererPool()
{
    return MeshIntermediateRendererCpp::s_MeshPool;
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    // A renderer deleted after DestroyIntermediateRendererPools finds no pool to return its block
    // to, which is why the intermediate lists have to be cleared before the pools go.
    QUARN_ASSERT(MeshIntermediateRendererCpp::s_MeshPool != nullptr);
    if (MeshIntermediateRendererCpp::s_MeshPool != nullptr)
        MeshIntermediateRendererCpp::s_MeshPool->Deallocate(block);
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, Mesh* mesh,
                                                           int32_t materialInstanceID, int32_t layer,
                                                           ShadowCastingMode shadowCasting, bool receiveShadows,
                                                           int32_t subMeshIndex, int32_t cameraInstanceID)
{
    MemoryPool* pool = MeshIntermediateRendererCpp::s_MeshPool;
    QUARN_FAIL_RETURN_IF(pool == nullptr, nullptr, "Intermediate renderers are drawn only after the camera start-up.");
    // Allocation and construction are separate steps: the block is tested for null before the
    // placement new writes into it.
    void* block = pool->Allocate();
    QUARN_FAIL_RETURN_IF(block == nullptr, nullptr, "The intermediate renderer pool is exhausted.");
    MeshIntermediateRenderer* renderer = new (block) MeshIntermediateRenderer();
    renderer->SetMesh(mesh);
    // Checks the index against the mesh before it is narrowed to 16 bits. With three sub-meshes, 2
    // is kept, while 3 and -1 both become 0; without a mesh the result is 0 too.
    const bool inRange = mesh != nullptr && subMeshIndex >= 0 && subMeshIndex < mesh->GetSubMeshCount();
    renderer->GetDataBlock().staticBatchFirstSubMesh = static_cast<int16_t>(inRange ? subMeshIndex : 0);
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : kInvalidRendererBounds;
    renderer->Initialize(matrix, bounds, materialInstanceID, layer, shadowCasting, receiveShadows);
    // Registration comes last, so the list receives a renderer whose mesh, sub-mesh and bounds are
    // already set. After a refusal the pointer must not be used again, hence the null.
    return AddIntermediateRenderer(renderer, cameraInstanceID) ? renderer : nullptr;
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // Unregisters from the mesh, which would otherwise keep calling back into a block already
    // returned to the pool.
    SetMesh(nullptr);
}

void MeshIntermediateRenderer::SetMesh(Mesh* mesh)
{
    // The old mesh is left before the new one is joined, so the renderer is registered with
    // exactly the mesh m_Mesh points to. OnMeshDeleted clears the pointer without this step.
    if (m_Mesh != nullptr)
        m_Mesh->RemoveCallbackUser(*this);
    m_Mesh = mesh;
    if (m_Mesh != nullptr)
        m_Mesh->AddCallbackUser(*this);
}

void MeshIntermediateRenderer::OnMeshDeleted(Mesh& mesh)
{
    // The mesh empties its user list itself before telling each user.
    if (&mesh == m_Mesh)
        m_Mesh = nullptr;
}

void MeshIntermediateRenderer::SetLightProbeUsage(int32_t usage, int32_t proxyVolumeInstanceID,
                                                  int32_t probeAnchorInstanceID)
{
    RendererDataBlock& data = GetDataBlock();
    // Clears the old usage before setting the new one, leaving the other flags alone. Usage 2
    // shifted by 15 gives 0x10000; the mask keeps a larger value from spilling into bit 18 and
    // above.
    data.rendererFlags = (data.rendererFlags & ~RendererFlags::kLightProbeUsageMask) |
                         ((static_cast<uint32_t>(usage) << RendererFlags::kLightProbeUsageShift) &
                          RendererFlags::kLightProbeUsageMask);
    if (usage == MeshIntermediateRendererCpp::kUseProxyVolume)
        m_LightProbeProxyVolumeInstanceID = proxyVolumeInstanceID;
    // An anchor ID of 0 means no anchor: the reflection-probe bits and any anchor stored earlier
    // stay as they are.
    if (probeAnchorInstanceID != 0)
    {
        data.rendererFlags |= RendererFlags::kReflectionProbeUsageMask;
        m_ProbeAnchorInstanceID = probeAnchorInstanceID;
    }
}

int32_t MeshIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    using namespace MeshIntermediateRendererCpp;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (m_Mesh == nullptr || device == nullptr)
        return -1;
    // The record uploads the mesh's pending edits first.
    MeshRenderingData* data = MeshRenderingData::Create(*device, *m_Mesh, kMemRenderer);
    // Both early exits come before the queue's node is fetched, so a draw that cannot be made
    // leaves its slot unwritten and reports -1 instead of an index.
    if (data == nullptr)
        return -1;
    RenderNode& node = queue.GetNode(request.outputIndex);
    FillIntermediateRenderNode(node, queue, request);
    // The probe step runs if either usage is non-zero, so a draw with usage 0 still gets it when
    // an anchor has set the reflection-probe bits.
    const uint32_t probeFlags = GetDataBlock().rendererFlags & kProbeFlagsMask;
    if (probeFlags != 0)
    {
        // No proxy-volume component exists on this host, so no ID resolves to a volume.
        int32_t cachedProbeIndex = -1;
        node.rendererFlags |= probeFlags;
        FillRenderNodeProbes(0, cachedProbeIndex, -1, node);
    }
    node.meshWord = m_Mesh->GetMeshID();
    SetupMeshRenderNode(queue.GetDataCursor(), node, data, nullptr, m_Mesh->AcquireSharedMeshData());
    // Drops the reference held here since Create; data must not be touched below this line.
    data->Release();
    node.drawFlags = kMeshDrawFlags;
    return static_cast<int32_t>(request.outputIndex);
}

MeshIntermediateRenderer* DrawMeshImmediate(Mesh* mesh, int32_t subMeshIndex, const Matrix4x4f& matrix,
                                            Material* material, int32_t layer, Camera* camera,
                                            ShaderPropertySheet* propertyBlock, ShadowCastingMode shadowCasting,
                                            bool receiveShadows, int32_t probeAnchorInstanceID, int32_t lightProbeUsage,
                                            int32_t proxyVolumeInstanceID)
{
    const int32_t cameraID = camera != nullptr ? camera->GetInstanceID() : 0;
    const int32_t materialID = material != nullptr ? material->GetInstanceID() : 0;
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
        matrix, mesh, materialID, layer, shadowCasting, receiveShadows, subMeshIndex, cameraID);
    // Null covers both a missing pool and a refusal by the list, so the optional settings below
    // are applied just to a registered renderer.
    if (renderer == nullptr)
        return nullptr;
    if (propertyBlock != nullptr)
        renderer->SetCustomProperties(*propertyBlock);
    renderer->SetLightProbeUsage(lightProbeUsage, proxyVolumeInstanceID, probeAnchorInstanceID);
    return renderer;
}
