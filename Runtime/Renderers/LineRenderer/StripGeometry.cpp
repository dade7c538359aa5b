#include "Runtime/Renderers/LineRenderer/StripGeometry.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"

#include <cstddef>

namespace StripGeometryCpp
{
ChannelInfo Channel(size_t offset, VertexFormat format, uint8_t dimension)
{
    return ChannelInfo{0, static_cast<uint8_t>(offset), static_cast<uint8_t>(format), dimension};
}

VertexDeclaration* DeclarationOf(GfxDevice& device, bool lit)
{
    VertexChannelsInfo channels{};
    auto& c = channels.channels;
    if (lit)
    {
        c[static_cast<int>(VertexAttribute::Position)] = Channel(offsetof(LitLineVertex, position), VertexFormat::Float32, 3);
        c[static_cast<int>(VertexAttribute::Normal)] = Channel(offsetof(LitLineVertex, normal), VertexFormat::Float32, 3);
        c[static_cast<int>(VertexAttribute::Tangent)] = Channel(offsetof(LitLineVertex, tangent), VertexFormat::Float32, 4);
        c[static_cast<int>(VertexAttribute::Color)] = Channel(offsetof(LitLineVertex, color), VertexFormat::UNorm8, 4);
        c[static_cast<int>(VertexAttribute::UV0)] = Channel(offsetof(LitLineVertex, uv), VertexFormat::Float32, 2);
    }
    else
    {
        c[static_cast<int>(VertexAttribute::Position)] = Channel(offsetof(LineVertex, position), VertexFormat::Float32, 3);
        c[static_cast<int>(VertexAttribute::Color)] = Channel(offsetof(LineVertex, color), VertexFormat::UNorm8, 4);
        c[static_cast<int>(VertexAttribute::UV0)] = Channel(offsetof(LineVertex, uv), VertexFormat::Float32, 2);
    }
    return device.GetVertexDeclaration(channels);
}
} // namespace StripGeometryCpp

void SetupStripRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, const StripGeometrySlot& slot,
                          uint32_t batchKey)
{
    auto* data = static_cast<StripNodeData*>(cursor.Allocate(sizeof(StripNodeData)));
    data->jobSlot = slot.jobSlot;
    data->vertexBuffer = slot.vertexBuffer;
    data->vertexByteOffset = slot.vertexByteOffset;
    data->hasLightingData = slot.hasLightingData;
    data->vertexCount = slot.vertexCount;
    node.customData = data;
    node.drawCallback = &DrawStripNode;
    node.cleanupCallback = nullptr;
    node.meshWord = batchKey | (slot.hasLightingData ? 1u : 0u);
}

void DrawStripNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t subMeshIndex)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const RenderNode& node = queue.GetNode(nodeIndex);
    const auto* data = static_cast<const StripNodeData*>(node.customData);
    if (device == nullptr || data == nullptr || data->vertexCount == 0)
        return;
    Matrix4x4f identity;
    device->SetWorldMatrix(identity);
    SetupRenderNodeCustomProps(*device, node, subMeshIndex);
    const uint32_t stride = GetLineVertexStride(data->hasLightingData);
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType::TriangleStrip;
    range.firstVertex = data->vertexByteOffset / stride;
    range.vertexCount = static_cast<uint32_t>(data->vertexCount);
    GeometryJobFence fence = data->jobSlot;
    device->DrawDynamicGeometry(data->vertexBuffer, stride, DynamicVBOChunk(), 0, fence, &range, 1,
                                StripGeometryCpp::DeclarationOf(*device, data->hasLightingData));
}
