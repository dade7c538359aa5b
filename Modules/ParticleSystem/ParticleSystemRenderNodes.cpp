// The particle renderer's render nodes: each carries a copy of the view's render data, so drawing never
// touches the renderer; a batch of nodes with equal keys draws in one call with a list of ranges, after
// the device waited for the geometry job that wrote them. Instanced meshes draw each mesh's instances in
// one instanced draw from the renderer's instance buffer.
#include "Modules/ParticleSystem/ParticleSystemDrawRanges.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

namespace ParticleSystemRenderNodesCpp
{
// Material slot 1 draws the system's trails; slot 0 its particles.
constexpr int32_t kTrailMaterialSlot = ParticleSystemRenderer::kTrailMaterialSlot;
constexpr uint32_t kTrailStrideWithNormals = 52;
constexpr uint32_t kTrailStride = 24;
constexpr uint32_t kMeshIndexBytes32 = 4;

// What a node draws from: the render data, the render mode and mask, and the vertex layout.
struct alignas(16) ParticleNodeData
{
    ParticleRenderData data;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    int32_t maskInteraction = 0;
    VertexChannelsInfo channels{};
};

const ParticleNodeData& NodeData(const RenderNodeQueue& queue, const RenderNodeRunEntry& entry)
{
    return *static_cast<const ParticleNodeData*>(queue.GetNode(entry.nodeIndex).customData);
}

ChannelInfo FloatChannel(uint32_t& offset, uint8_t dimension)
{
    const ChannelInfo info{0, static_cast<uint8_t>(offset), static_cast<uint8_t>(VertexFormat::Float32), dimension};
    offset += 4u * dimension;
    return info;
}

ChannelInfo ColorChannel(uint32_t& offset)
{
    const ChannelInfo info{0, static_cast<uint8_t>(offset), static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    offset += 4u;
    return info;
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
        info.channels[channel] = channel == ParticleVertexChannels::kColor ? ColorChannel(offset)
                                                                            : FloatChannel(offset, dimension);
    }
    return info;
}

// The two fixed trail layouts: position, colour and one texture coordinate (24 bytes), and with normal
// and tangent between position and colour (52 bytes).
VertexChannelsInfo TrailChannels(bool normals)
{
    VertexChannelsInfo info{};
    uint32_t offset = 0;
    info.channels[ParticleVertexChannels::kPosition] = FloatChannel(offset, 3);
    if (normals)
    {
        info.channels[ParticleVertexChannels::kNormal] = FloatChannel(offset, 3);
        info.channels[ParticleVertexChannels::kTangent] = FloatChannel(offset, 4);
    }
    info.channels[ParticleVertexChannels::kColor] = ColorChannel(offset);
    info.channels[ParticleVertexChannels::kTexCoord0] = FloatChannel(offset, 2);
    return info;
}

void DrawTrails(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* entries,
                uint32_t entryCount)
{
    const ParticleNodeData* first = nullptr;
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        if (entries[i].subMeshIndex != kTrailMaterialSlot)
            continue;
        const ParticleRenderData& data = NodeData(queue, entries[i]).data;
        if (data.particleCount == 0 || data.trailVertexCount == 0)
            continue;
        if (first == nullptr)
            first = &NodeData(queue, entries[i]);
        const uint32_t stride = data.trailHasNormals ? kTrailStrideWithNormals : kTrailStride;
        AppendTrailDrawRange(static_cast<uint32_t>(data.trailVertexCount), static_cast<uint32_t>(data.trailByteOffset),
                             stride, ranges);
    }
    if (ranges.empty())
        return;
    const bool normals = first->data.trailHasNormals;
    GeometryJobFence fence = first->data.trailJobSlot;
    device.DrawDynamicGeometry(first->data.trailBuffer, normals ? kTrailStrideWithNormals : kTrailStride,
                               DynamicVBOChunk(), 0, fence, ranges.data(), ranges.size(),
                               device.GetVertexDeclaration(TrailChannels(normals)));
}

// Nodes draw in one call only from the same buffers with the same layout, index size and texture.
bool DrawsTogether(const ParticleNodeData& a, const ParticleNodeData& b)
{
    return a.data.vertexBuffer.buffer == b.data.vertexBuffer.buffer &&
           a.data.indexBuffer.buffer == b.data.indexBuffer.buffer && a.data.vertexStride == b.data.vertexStride &&
           a.data.indexFormat == b.data.indexFormat && a.data.texture == b.data.texture && a.channels == b.channels;
}

// The sprite sheet's texture of the view, when the node has one, as "_MainTex".
void ApplySpriteTexture(GfxDevice& device, int32_t texture)
{
    static const int32_t mainTex = FastPropertyName::ToID("_MainTex");
    if (texture == 0)
        return;
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetTextureWithDimension(mainTex, TextureID(static_cast<uint32_t>(texture)), kTexDim2D, 0);
    device.ApplyPropertySheet(sheet);
}

void DrawParticleRanges(GfxDevice& device, const ParticleNodeData& first, bool meshRow,
                        const dynamic_array<DrawBuffersRange>& ranges)
{
    if (ranges.empty())
        return;
    ApplySpriteTexture(device, first.data.texture);
    const uint32_t indexSize = meshRow && first.data.indexFormat == 1 ? kMeshIndexBytes32 : kQuadIndexBytes;
    GeometryJobFence fence = first.data.jobSlot;
    device.DrawDynamicGeometry(first.data.vertexBuffer, static_cast<uint32_t>(first.data.vertexStride),
                               first.data.indexBuffer, indexSize, fence, ranges.data(), ranges.size(),
                               device.GetVertexDeclaration(first.channels));
}

// Each mesh with instances draws its sub-mesh 0 once per instance; the shader finds an instance's record
// at its instance index plus "quarn_BaseInstanceID" (the instances of the meshes before it; + 0.5 so that
// a float rounds down to it), as the instance writer put the records of each mesh together.
void DrawInstancedMeshes(GfxDevice& device, const ParticleRenderData& data, uint32_t vertexChannels)
{
    static const int32_t uvShiftData = FastPropertyName::ToID("quarn_ParticleUVShiftData");
    static const int32_t useMeshColors = FastPropertyName::ToID("quarn_ParticleUseMeshColors");
    static const int32_t instanceData = FastPropertyName::ToID("quarn_ParticleInstanceData");
    static const int32_t baseInstanceID = FastPropertyName::ToID("quarn_BaseInstanceID");
    ApplySpriteTexture(device, data.texture);
    GeometryJobFence fence = data.instanceJobSlot;
    device.WaitGeometryJob(fence);
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(uvShiftData, data.uvShiftData, 0);
    sheet.SetFloat(useMeshColors, 0, data.useMeshColors ? 1.0f : 0.0f);
    sheet.SetBuffer(instanceData, data.instanceBuffer, 0);
    const bool tessellation = IsTessellationStageActive(device);
    uint32_t drawn = 0;
    const int32_t meshCount = std::min<int32_t>(data.meshCount, ParticleMeshTable::kMaxMeshes);
    for (int32_t k = 0; k < meshCount; ++k)
    {
        const ParticleMeshDrawRecord& record = data.meshDraws[k];
        if (record.instanceCount <= 0)
            continue;
        const uint32_t instances = static_cast<uint32_t>(record.instanceCount);
        MeshDrawBuffers buffers;
        if (record.mesh != nullptr &&
            record.mesh->SetupDrawBuffers(device, vertexChannels, 0, tessellation, nullptr, buffers))
        {
            sheet.SetFloat(baseInstanceID, 0, static_cast<float>(drawn) + 0.5f);
            device.ApplyPropertySheet(sheet);
            DrawBuffersRange range = buffers.range;
            range.instanceCount = instances;
            device.DrawBuffers(buffers.streams.indexBuffer, range.topology, buffers.streams.vertexBuffers,
                               buffers.streams.strides, buffers.streams.streamCount, &range, 1, buffers.declaration);
        }
        // The next mesh's records follow these whether or not they were drawn.
        drawn += instances;
    }
}

void AppendParticleRanges(const ParticleRenderData& data, bool meshRow, dynamic_array<DrawBuffersRange>& ranges)
{
    if (!meshRow)
        AppendQuadDrawRanges(static_cast<uint32_t>(data.particleCount), static_cast<uint32_t>(data.vertexOffset),
                             static_cast<uint32_t>(data.vertexStride), static_cast<uint32_t>(data.indexStart), ranges);
    else
        AppendMeshDrawRange(static_cast<uint32_t>(data.meshIndexCount), static_cast<uint32_t>(data.meshVertexCount),
                            static_cast<uint32_t>(data.vertexOffset), static_cast<uint32_t>(data.vertexStride),
                            static_cast<uint32_t>(data.indexStart), ranges);
}

// One operation for the six callbacks: the row (meshes or not) and the mask interaction are fixed per
// instantiation, so the batcher never runs nodes of different rows or masks together.
template <bool kMeshRow, int32_t kMask>
void DrawBatch(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
               uint32_t vertexChannels, const RenderNodeRunContext&)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || entryCount == 0)
        return;
    if constexpr (kMask != 0)
        ApplySpriteMaskStencilState(*device, CreateSpriteMaskStencilState(*device, kMask));
    device->SetWorldMatrix(Matrix4x4f::Identity); // vertices are in world space
    SetupRenderNodeCustomProps(*device, queue.GetNode(entries[0].nodeIndex), entries[0].subMeshIndex);
    DrawTrails(*device, queue, entries, entryCount);

    const ParticleNodeData* first = nullptr;
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        if (entries[i].subMeshIndex == kTrailMaterialSlot)
            continue;
        const ParticleNodeData& node = NodeData(queue, entries[i]);
        if (node.data.particleCount == 0 || (!kMeshRow && node.renderMode == ParticleRenderMode::None))
            continue;
        if (kMeshRow && node.data.instanced)
        {
            DrawInstancedMeshes(*device, node.data, vertexChannels);
            continue;
        }
        if (first != nullptr && !DrawsTogether(*first, node))
        {
            DrawParticleRanges(*device, *first, kMeshRow, ranges);
            ranges.clear();
            first = nullptr;
        }
        if (first == nullptr)
            first = &node;
        AppendParticleRanges(node.data, kMeshRow, ranges);
    }
    if (first != nullptr)
        DrawParticleRanges(*device, *first, kMeshRow, ranges);
}

template <bool kMeshRow, int32_t kMask>
void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels, int32_t subMeshIndex)
{
    const RenderNodeRunEntry entry{nodeIndex, subMeshIndex, {}};
    DrawBatch<kMeshRow, kMask>(queue, &entry, 1, vertexChannels, RenderNodeRunContext());
}

constexpr int32_t kRowCount = 2;
constexpr RenderNodeDrawCallback kDrawCallbacks[kRowCount][kSpriteMaskInteractionCount] = {
    {&DrawNode<true, 0>, &DrawNode<true, 1>, &DrawNode<true, 2>},
    {&DrawNode<false, 0>, &DrawNode<false, 1>, &DrawNode<false, 2>}};
constexpr RenderNodeBatchedDrawCallback kBatchedDrawCallbacks[kRowCount][kSpriteMaskInteractionCount] = {
    {&DrawBatch<true, 0>, &DrawBatch<true, 1>, &DrawBatch<true, 2>},
    {&DrawBatch<false, 0>, &DrawBatch<false, 1>, &DrawBatch<false, 2>}};

// A node of the instanced path holds one reference on each mesh's draw buffers (taken when it was
// written), released with the node.
void ReleaseNodeMeshDraws(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    auto* data = static_cast<ParticleNodeData*>(node.customData);
    if (data == nullptr)
        return;
    for (ParticleMeshDrawRecord& record : data->data.meshDraws)
    {
        if (record.mesh != nullptr)
            record.mesh->Release();
        record = ParticleMeshDrawRecord{};
    }
}

template <bool kOnJob> void PrepareRun(RenderNodeQueuePrepareJobContext& job)
{
    const bool probes = (job.context->flags & kPrepareComputeProbes) != 0;
    PrepareRenderNodeRun<ParticleSystemRenderer>(
        job, kOnJob, [probes](ParticleSystemRenderer& renderer, RenderNodeQueuePrepareJobContext& run) {
            return renderer.PrepareRenderNode(run.outputNodes[run.outputIndex], run.cursor, GetCurrentLODFade(run),
                                              probes, kOnJob);
        });
}
} // namespace ParticleSystemRenderNodesCpp

void ParticleSystemRenderer::PrepareRenderNodes(RenderNodeQueuePrepareJobContext& job)
{
    ParticleSystemRenderNodesCpp::PrepareRun<false>(job);
}

void ParticleSystemRenderer::PrepareRenderNodesWithMaterialTest(RenderNodeQueuePrepareJobContext& job)
{
    ParticleSystemRenderNodesCpp::PrepareRun<true>(job);
}

RenderNodePrepareResult ParticleSystemRenderer::PrepareRenderNode(RenderNode& node, RenderNodeDataCursor& cursor,
                                                                  uint32_t lodFade, bool computeProbes, bool onJob)
{
    using namespace ParticleSystemRenderNodesCpp;
    // An instanced renderer draws what its instance job wrote; the others what the view's job wrote.
    const bool instanced = m_RenderMode == ParticleRenderMode::Mesh && m_RenderData.instanced;
    const GeometryJobFence written = instanced ? m_RenderData.instanceJobSlot : m_RenderData.jobSlot;
    if (m_RenderData.particleCount == 0 || written == kNoGeometryJob)
        return RenderNodePrepareResult::None;
    if (!FillCommonRenderNode(node, cursor, lodFade, computeProbes, onJob))
        return RenderNodePrepareResult::Deferred;
    auto* data = static_cast<ParticleNodeData*>(cursor.Allocate(sizeof(ParticleNodeData)));
    new (data) ParticleNodeData();
    data->data = m_RenderData;
    data->renderMode = m_RenderMode;
    data->maskInteraction = static_cast<int32_t>(m_MaskInteraction);
    data->channels = MakeChannels(m_VertexChannels);
    const bool meshRow = m_RenderMode == ParticleRenderMode::Mesh;
    const int32_t mask = data->maskInteraction >= 0 && data->maskInteraction < kSpriteMaskInteractionCount
                             ? data->maskInteraction
                             : 0;
    node.customData = data;
    node.sortingFudge = m_SortingFudge;
    node.drawCallback = kDrawCallbacks[meshRow ? 0 : 1][mask];
    node.batchedDrawCallback = kBatchedDrawCallbacks[meshRow ? 0 : 1][mask];
    node.cleanupCallback = nullptr;
    if (instanced)
    {
        for (const ParticleMeshDrawRecord& record : m_RenderData.meshDraws)
            cursor.TakeSharedReference(record.mesh);
        node.cleanupCallback = &ReleaseNodeMeshDraws;
    }
    else
        for (ParticleMeshDrawRecord& record : data->data.meshDraws)
            record = ParticleMeshDrawRecord{};
    node.meshWord = ComputeParticleBatchingKey(m_LayoutHash, 0, static_cast<uint32_t>(m_RenderData.texture), 0);
    const int32_t batchingClass =
        ComputeParticleBatchingClass(meshRow, m_RenderData.indexFormat == 1, m_RenderData.instanced);
    node.drawFlags = batchingClass != 0 ? RenderNodeBatchFlags::kBatchable : 0u;
    return RenderNodePrepareResult::Written;
}

int32_t ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    const RenderNodePrepareResult result =
        PrepareRenderNode(queue.GetNode(request.outputIndex), queue.GetDataCursor(), request.lodFade, true, false);
    return result == RenderNodePrepareResult::Written ? static_cast<int32_t>(request.outputIndex) : -1;
}
