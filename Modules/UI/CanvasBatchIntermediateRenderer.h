#pragma once
// The one-frame renderer of one batch of a camera or world canvas: culled and sorted by the cameras
// like any renderer, and when the render loop reaches its node it draws the batch's sub-batches from
// the canvas's geometry buffers under the pass the loop set up. It holds one reference on the
// canvas's geometry and on each sub-batch's property sheet; its node holds a further reference on
// each sheet, dropped by the node's clean-up. A canvas that goes away first makes it release what it
// holds (it is one of the canvas's destroy listeners); its nodes then draw nothing. Blocks come from
// the fixed-size pool "CanvasBatchIntermediateRenderer", made and freed with the canvas class.
// Threads: main thread; the draw callback runs where the render loop runs nodes.
#include "Modules/UI/Canvas.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class RenderNodeQueue;
class ShaderPropertySheet;
struct CanvasGeometry;

class CanvasBatchIntermediateRenderer final : public IntermediateRenderer, public CanvasDestroyListener
{
public:
    struct SubBatch
    {
        DrawBuffersRange range;
        ShaderPropertySheet* sheet = nullptr; // counted
    };

    // Made from the pool and added to the camera's list (the scene-wide list without a camera). Null
    // when no pool exists (error) or the list refused it (the renderer is then gone).
    static CanvasBatchIntermediateRenderer* Create(Canvas* canvas, CanvasGeometry* geometry, int32_t channelMask,
                                                   const Matrix4x4f& matrix, uint16_t order, const AABB& bounds,
                                                   int32_t materialInstanceID, int32_t layer, Camera* camera,
                                                   bool usesClipRect);

    // Adds one reference to the sheet.
    void AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet);
    // No node without sub-batches, geometry or a live material; the clipping keyword is switched to
    // what the batch needs only while the node takes the material's shader state.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    // Drops the sheet references and the geometry reference.
    void ReleaseSubBatches();
    void OnCanvasDestroyed(Canvas& canvas) override;

    const dynamic_array<SubBatch>& GetSubBatches() const { return m_SubBatches; }
    const CanvasGeometry* GetGeometry() const { return m_Geometry; }
    uint16_t GetOrder() const { return m_Order; }
    bool GetUsesClipRect() const { return m_UsesClipRect; }

    static void operator delete(void* block);

private:
    CanvasBatchIntermediateRenderer() = default;
    ~CanvasBatchIntermediateRenderer() override;

    CanvasGeometry* m_Geometry = nullptr;
    int32_t m_ChannelMask = 0;
    uint16_t m_Order = 0;
    bool m_UsesClipRect = false;
    dynamic_array<SubBatch> m_SubBatches;
};

// The node's draw data, in the queue's page memory.
struct CanvasBatchNodeData
{
    const CanvasBatchIntermediateRenderer* renderer;
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    int32_t channelMask;
    int32_t subBatchCount;
    CanvasBatchIntermediateRenderer::SubBatch* subBatches;
};

// Node draw callback: each sub-batch with its sheet as the draw's properties, one stream.
void RenderCanvasSubBatches(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels,
                            int32_t subMeshIndex);
// Node clean-up callback: drops the node's sheet references.
void ReleaseCanvasNodeSubBatches(RenderNodeQueue& queue, uint32_t nodeIndex);

// The pool, with the canvas class's start-up and clean-up; every intermediate list is cleared before
// the pool goes.
void CreateCanvasBatchRendererPool();
void DestroyCanvasBatchRendererPool();
