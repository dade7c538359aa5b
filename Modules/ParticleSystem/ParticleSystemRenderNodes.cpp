// The particle renderer's render nodes: each carries a copy of the view's render data, so drawing never
// touches the renderer; a batch of nodes with equal keys draws in one call with a list of ranges, after
// the device waited for the geometry job that wrote them.
#include "Modules/ParticleSystem/ParticleSystemDrawRanges.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

namespace ParticleSystemRenderNodesCpp
{
// What a node draws from: the render data, the render mode and mask, and the vertex layout.
struct alignas(16) ParticleNodeData
{
    ParticleRenderData data;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    int32_t maskInteraction = 0;
    VertexChannelsInfo channels{};
};

const ParticleNodeData* NodeData(const RenderNode& node)
{
    return static_cast<const ParticleNodeData*>(node.customData);
}

// Position, normal, tangent and colour, then the texture-coordinate channels, in the order the writers
// put them into a vertex.
VertexChannelsInfo MakeChannels(const ParticleVertexChannels& components)
{
    VertexChannelsInfo info{};
    uint32_t offset = 0;
    for (int channel = 0; channel < ParticleVertexChannels::kCount; ++channel)
    {
        const uint8_t dimension = components.components[channel];
        if (dimension == 0)
            continue;
        const bool color = channel == ParticleVertexChannels::kColor;
        const VertexFormat format = color ? VertexFormat::UNorm8 : VertexFormat::Float32;
        info.channels[channel] = ChannelInfo{0, static_cast<uint8_t>(offset), static_cast<uint8_t>(format), dimension};
        offset += color ? 4u : 4u * dimension;
    }
    return info;
}

void DrawBatch(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || entryCount == 0)
        return;
    const RenderNode& firstNode = queue.GetNode(entries[0].nodeIndex);
    const ParticleNodeData& first = *NodeData(firstNode);
    if (first.maskInteraction != 0)
        ApplySpriteMaskStencilState(*device, CreateSpriteMaskStencilState(*device, first.maskInteraction));
    device->SetWorldMatrix(Matrix4x4f::Identity); // vertices are in world space
    SetupRenderNodeCustomProps(*device, firstNode, entries[0].subMeshIndex);
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        const ParticleNodeData& node = *NodeData(queue.GetNode(entries[i].nodeIndex));
        const ParticleRenderData& data = node.data;
        if (data.particleCount == 0 || node.renderMode == ParticleRenderMode::None ||
            node.renderMode == ParticleRenderMode::Mesh)
            continue;
        AppendQuadDrawRanges(static_cast<uint32_t>(data.particleCount), static_cast<uint32_t>(data.vertexOffset),
                             static_cast<uint32_t>(data.vertexStride), static_cast<uint32_t>(data.indexStart), ranges);
    }
    if (ranges.empty())
        return;
    GeometryJobFence fence = first.data.jobSlot;
    device->DrawDynamicGeometry(first.data.vertexBuffer, static_cast<uint32_t>(first.data.vertexStride),
                                first.data.indexBuffer, kQuadIndexBytes, fence, ranges.data(), ranges.size(),
                                device->GetVertexDeclaration(first.channels));
}

void DrawParticleNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t subMeshIndex)
{
    const RenderNodeRunEntry entry{nodeIndex, subMeshIndex, {}};
    DrawBatch(queue, &entry, 1);
}

void DrawParticleNodesBatched(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
                              uint32_t, const RenderNodeRunContext&)
{
    DrawBatch(queue, entries, entryCount);
}
} // namespace ParticleSystemRenderNodesCpp

int32_t ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    using namespace ParticleSystemRenderNodesCpp;
    if (m_RenderData.particleCount == 0 || m_RenderData.jobSlot == kNoGeometryJob)
        return -1;
    const int32_t index = FillCommonRenderNode(queue, request);
    if (index < 0)
        return index;
    RenderNode& node = queue.GetNode(request.outputIndex);
    auto* data = static_cast<ParticleNodeData*>(queue.GetDataCursor().Allocate(sizeof(ParticleNodeData)));
    new (data) ParticleNodeData();
    data->data = m_RenderData;
    data->renderMode = m_RenderMode;
    data->maskInteraction = static_cast<int32_t>(m_MaskInteraction);
    ParticleVertexChannels channels;
    UpdateVertexLayout(true, &channels);
    data->channels = MakeChannels(channels);
    node.customData = data;
    node.sortingFudge = m_SortingFudge;
    node.drawCallback = &DrawParticleNode;
    node.batchedDrawCallback = &DrawParticleNodesBatched;
    node.cleanupCallback = nullptr;
    node.meshWord = ComputeParticleBatchingKey(m_LayoutHash, 0, static_cast<uint32_t>(m_RenderData.texture), 0);
    return index;
}
