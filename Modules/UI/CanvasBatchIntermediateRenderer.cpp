/*
 * Draws one canvas batch through the render node queue, from pooled renderer objects. Create takes
 * a block, retains the geometry and hands the renderer to an intermediate list; AddSubBatch then
 * fills in its draws in drawing order. AddAsRenderNode copies those draws into queue memory with
 * their own sheet references, so the node's two callbacks work from the copy. The callbacks still
 * read the renderer to learn whether its geometry is held, so it must exist whenever its nodes
 * draw. The pool has to be created before the first renderer and destroyed after the last.
 */
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"

#include "Modules/UI/CanvasBatchTypes.h"
#include "Modules/UI/CanvasRender.h"
#include "Modules/UI/UIModule.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <new>

namespace CanvasBatchIntermediateRendererCpp
{
// A frame's camera canvases make one renderer per batch; one bubble holds this many.
constexpr uint32_t kRenderersPerBubble = 64;
// The class is final, so no larger derived object can ever ask for one of these blocks. If the
// size were 200 bytes, a bubble of 64 would take 12800.
constexpr uint32_t kBlockSize = static_cast<uint32_t>(sizeof(CanvasBatchIntermediateRenderer));

// Shared by Create and operator delete; null means that no renderer can be made.
MemoryPool* s_Pool = nullptr;

// Takes the pointer by reference so that the caller's own field becomes null and a second call
// does nothing.
void ReleaseSheet(ShaderPropertySheet*& sheet)
{
    if (sheet != nullptr)
        sheet->Release();
    sheet = nullptr;
}

// Looked up from the ID each time instead of keeping a pointer, since the material can be
// destroyed while the renderer waits in its list.
Material* ResolveMaterial(int32_t instanceID)
{
    return DynamicObjectCast<Material>(FindLiveObject(instanceID));
}
} // namespace CanvasBatchIntermediateRendererCpp

using namespace CanvasBatchIntermediateRendererCpp;

void CreateCanvasBatchRendererPool()
{
    if (s_Pool != nullptr)
        return;
    s_Pool = QUARN_NEW_ARGS(MemoryPool, kMemRenderer, kMemRenderer, "CanvasBatchIntermediateRenderer", kBlockSize,
                            kBlockSize * kRenderersPerBubble,
                            static_cast<uint32_t>(alignof(CanvasBatchIntermediateRenderer)));
}

void DestroyCanvasBatchRendererPool()
{
    if (s_Pool == nullptr)
        return;
    // Must come before the pool is deleted: deleting a renderer returns its block through s_Pool.
    ClearAllIntermediateRenderers();
    QUARN_DELETE(s_Pool, kMemRenderer);
    s_Pool = nullptr;
}

// Deleting through a base pointer also ends here, because the destructor is virtual, so code that
// knows only the base class still returns the block to the pool.
void CanvasBatchIntermediateRenderer::operator delete(void* block)
{
    QUARN_ASSERT(s_Pool != nullptr);
    if (s_Pool != nullptr)
        s_Pool->Deallocate(block);
}

CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(Canvas* canvas, CanvasGeometry* geometry,
                                                                         int32_t channelMask,
                                                                         const Matrix4x4f& matrix, uint16_t order,
                                                                         const AABB& bounds,
                                                                         int32_t materialInstanceID, int32_t layer,
                                                                         Camera* camera, bool usesClipRect)
{
    QUARN_FAIL_RETURN_IF(s_Pool == nullptr, nullptr, "Canvas batches become renderers only after the canvas start-up.");
    void* block = s_Pool->Allocate();
    QUARN_FAIL_RETURN_IF(block == nullptr, nullptr, "The canvas batch renderer pool is exhausted.");
    CanvasBatchIntermediateRenderer* renderer = new (block) CanvasBatchIntermediateRenderer();
    if (canvas != nullptr)
        renderer->ListenTo(*canvas);
    renderer->m_Order = order;
    renderer->m_UsesClipRect = usesClipRect;
    renderer->m_Geometry = geometry;
    // Balanced by the release in ReleaseSubBatches, which runs on canvas destruction or in the
    // destructor, whichever is first.
    if (geometry != nullptr)
        RetainCanvasGeometry(*geometry);
    renderer->m_ChannelMask = channelMask;
    renderer->Initialize(matrix, bounds, materialInstanceID, layer, ShadowCastingMode::Off, false);
    const int32_t cameraID = camera != nullptr ? camera->GetInstanceID() : 0;
    // After a refusal the renderer must not be touched again, so only the result of the call
    // decides what is returned.
    return AddIntermediateRenderer(renderer, cameraID) ? renderer : nullptr;
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    // Leaves the canvas's listeners first, so the canvas cannot call back into a renderer that is
    // being torn down.
    StopListening();
    ReleaseSubBatches();
}

// A null sheet is allowed: that sub-batch is drawn without applying a property sheet.
void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->AddRef();
    m_SubBatches.push_back(SubBatch{range, sheet});
}

// May run twice, from OnCanvasDestroyed and then from the destructor; the second run finds an
// empty list and null geometry. The null geometry also tells nodes already queued to draw nothing.
void CanvasBatchIntermediateRenderer::ReleaseSubBatches()
{
    for (SubBatch& subBatch : m_SubBatches)
        ReleaseSheet(subBatch.sheet);
    m_SubBatches.clear();
    if (m_Geometry != nullptr)
        ReleaseCanvasGeometry(m_Geometry);
    m_Geometry = nullptr;
}

void CanvasBatchIntermediateRenderer::OnCanvasDestroyed(Canvas& canvas)
{
    ReleaseSubBatches();
}

int32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    if (m_SubBatches.empty() || m_Geometry == nullptr)
        return -1;
    Material* material = ResolveMaterial(GetMaterialInstanceID(0));
    if (material == nullptr)
        return -1;
    const bool had = SwitchCanvasClipKeyword(*material, m_UsesClipRect);
    const int32_t index = IntermediateRenderer::AddAsRenderNode(queue, request);
    // Restored before the index is tested, so a refused node does not leave the shared material's
    // keyword switched.
    RestoreCanvasClipKeyword(*material, had, m_UsesClipRect);
    // Leaving here precedes any AddRef, so no sheet reference is taken without a node whose
    // clean-up drops it.
    if (index < 0)
        return index;

    RenderNodeDataCursor& cursor = queue.GetDataCursor();
    auto* data = static_cast<CanvasBatchNodeData*>(cursor.Allocate(sizeof(CanvasBatchNodeData)));
    const size_t count = m_SubBatches.size();
    // Each node counts its sheets separately: a sheet in one renderer queued for two cameras has
    // three references from here, one from the renderer and one from each node.
    auto* copies = static_cast<SubBatch*>(cursor.Allocate(sizeof(SubBatch) * count));
    for (size_t i = 0; i < count; ++i)
    {
        copies[i] = m_SubBatches[i];
        if (copies[i].sheet != nullptr)
            copies[i].sheet->AddRef();
    }
    data->renderer = this;
    data->vertexBuffer = m_Geometry->vertexBuffer;
    data->indexBuffer = m_Geometry->indexBuffer;
    data->channelMask = m_ChannelMask;
    data->subBatchCount = static_cast<int32_t>(count);
    data->subBatches = copies;

    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.tieValue = m_Order;
    node.customData = data;
    node.drawCallback = &RenderCanvasSubBatches;
    node.cleanupCallback = &ReleaseCanvasNodeSubBatches;
    return index;
}

void RenderCanvasSubBatches(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels,
                            int32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const auto* data = static_cast<const CanvasBatchNodeData*>(node.customData);
    // The canvas went away after the node was made: its buffers are gone with the renderer's reference.
    if (data == nullptr || data->renderer->GetGeometry() == nullptr || data->vertexBuffer == nullptr ||
        data->indexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    VertexDeclaration* declaration =
        device.GetVertexDeclaration(GetCanvasVertexChannels(static_cast<uint32_t>(data->channelMask)));
    // Stride and declaration come from the same channel mask, so they describe the same vertex
    // layout.
    const uint32_t stride = GetCanvasVertexStride(static_cast<uint32_t>(data->channelMask));
    GfxBuffer* vertexBuffer = data->vertexBuffer;
    const ProfilerMarker& marker = GetCanvasMarker(CanvasMarker::RenderSubBatch);
    for (int32_t i = 0; i < data->subBatchCount; ++i)
    {
        ProfilerMarkerScope scope(marker);
        GfxProfileScope deviceScope(device, marker);
        const CanvasBatchIntermediateRenderer::SubBatch& subBatch = data->subBatches[i];
        if (subBatch.sheet != nullptr)
            device.ApplyPropertySheet(*subBatch.sheet);
        device.DrawBuffers(data->indexBuffer, GfxPrimitiveType::Triangles, &vertexBuffer, &stride, 1, &subBatch.range,
                           1, declaration);
    }
}

void ReleaseCanvasNodeSubBatches(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    auto* data = static_cast<CanvasBatchNodeData*>(node.customData);
    if (data == nullptr)
        return;
    for (int32_t i = 0; i < data->subBatchCount; ++i)
        ReleaseSheet(data->subBatches[i].sheet);
    // A repeated clean-up, or a draw after it, then loops over nothing. The records themselves are
    // not freed here, as they live in the queue's memory.
    data->subBatchCount = 0;
}
