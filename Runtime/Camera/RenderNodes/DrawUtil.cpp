/*
 * Issues procedural draws, immediate mesh draws and the draws of line-strip render nodes. The
 * procedural functions check what the platform supports, draw, and then add to the device's
 * statistics; a refused draw logs an error and counts nothing. For lines, SetupLineRenderNode
 * stores a geometry record with the node and installs two callbacks: one draws a single strip, the
 * other gathers the strips of a run into one call. Both depend on the vertex size and the vertex
 * declaration describing the same layout.
 */
#include "Runtime/Camera/RenderNodes/DrawUtil.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace DrawUtilCpp
{
constexpr const char* kSourceFile = "./Runtime/Graphics/DrawUtil";
constexpr const char* kNoInstancing = "Can't do instanced Graphics.DrawProcedural";
constexpr const char* kNoIndirect = "Can't do indirect Graphics.DrawProcedural";
constexpr const char* kInvalidBuffer = "Graphics.DrawProceduralIndirect with invalid buffer";
constexpr const char* kIndirectQuads =
    "DrawProceduralIndirect can't draw quads if platform does not support quad topology";
constexpr const char* kNoQuadIndexBuffer = "Unable to create ProceduralQuad Index Buffer";
constexpr const char* kTooManyQuads =
    "Too much quads for DrawProcedural (platform does not support 32bits index buffer)";
// Up to this many nodes a batched line draw keeps its ranges on the stack.
constexpr uint32_t kStackRanges = 62;
// The world-matrix transform types of the draws: none, and a plain transform without mirroring.
constexpr uint32_t kIdentityTransform = 0;
constexpr uint32_t kPlainTransform = 1;

// One draw call; count × instances elements into each of the element totals.
void CountDirectDraw(GfxDevice& device, int32_t count, int32_t instanceCount)
{
    GfxDeviceStats& stats = device.GetStats();
    // 6 vertices in 3 instances add 18 to each total. An instance count of 0 or 1 counts the
    // elements once.
    const uint32_t elements =
        static_cast<uint32_t>(count) * static_cast<uint32_t>(instanceCount > 1 ? instanceCount : 1);
    device.IncrementDrawCounter();
    stats.vertices += elements;
    stats.primitives += elements;
    stats.triangles += elements;
}

// The element count of an indirect draw lives on the GPU: one of each.
void CountIndirectDraw(GfxDevice& device)
{
    GfxDeviceStats& stats = device.GetStats();
    device.IncrementDrawCounter();
    ++stats.vertices;
    ++stats.primitives;
    ++stats.triangles;
}

// True, with the error logged, when the draw is refused.
bool RefuseInstances(int32_t instanceCount)
{
    // A count of 0 or 1 is an ordinary draw and passes without instancing support.
    QUARN_LOG_RETURN_IF(instanceCount >= 2 && !IsInstancingEnabled(), true, kModeError, kNoInstancing, kSourceFile,
                        __LINE__);
    return false;
}

// True, with the error logged, when the draw is refused. Platform support is tested before the
// argument buffer, so a null buffer is reported only where indirect draws are possible.
bool RefuseIndirect(const ComputeBufferID* arguments)
{
    QUARN_LOG_RETURN_IF(!IsInstancingEnabled() || !GetGraphicsCaps().m_HasIndirectDrawArguments, true, kModeError,
                        kNoIndirect, kSourceFile, __LINE__);
    QUARN_LOG_RETURN_IF(arguments == nullptr, true, kModeError, kInvalidBuffer, kSourceFile, __LINE__);
    return false;
}

// The offset is narrowed to 8 bits, so it must stay below 256; the largest one used here is 44.
ChannelInfo Channel(uint32_t offset, VertexFormat format, uint8_t dimension)
{
    return ChannelInfo{0, static_cast<uint8_t>(offset), static_cast<uint8_t>(format), dimension};
}


// Must agree with GetLineVertexDeclaration, whose channels end at byte 52 with normals and
// tangents and at byte 24 without. A mismatch would make each vertex after the first read from the
// wrong place.
uint32_t LineVertexSize(const LineGeometryRecord& record)
{
    return record.hasNormalsAndTangents ? DrawUtil::kLitLineVertexSize : DrawUtil::kLineVertexSize;
}

// The node's strip: its bytes over the vertex size, rounded up.
DrawBuffersRange LineRange(const LineGeometryRecord& record, uint32_t vertexSize)
{
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType::TriangleStrip;
    // With 24-byte vertices, 96 bytes give 4 vertices and 100 bytes give 5.
    range.vertexCount = (record.vertexByteSize + vertexSize - 1) / vertexSize;
    range.firstVertex = record.firstVertex;
    return range;
}

// The cast is unchecked: only nodes filled by SetupLineRenderNode may come here. Null means the
// node has no record.
const LineGeometryRecord* RecordOf(const RenderNode& node)
{
    return static_cast<const LineGeometryRecord*>(node.customData);
}
} // namespace DrawUtilCpp

VertexDeclaration* DrawUtil::GetLineVertexDeclaration(GfxDevice& device, bool normalsAndTangents)
{
    using DrawUtilCpp::Channel;
    // Zeroed first, so attributes not set below stay empty.
    VertexChannelsInfo channels{};
    auto& c = channels.channels;
    c[static_cast<int>(VertexAttribute::Position)] = Channel(0, VertexFormat::Float32, 3);
    if (normalsAndTangents)
    {
        // Each offset is the sum of the sizes before it: 12 bytes of position, 12 of normal, 16 of
        // tangent and 4 of color put UV0 at 44. A change to one channel moves all that follow.
        c[static_cast<int>(VertexAttribute::Normal)] = Channel(12, VertexFormat::Float32, 3);
        c[static_cast<int>(VertexAttribute::Tangent)] = Channel(24, VertexFormat::Float32, 4);
        c[static_cast<int>(VertexAttribute::Color)] = Channel(40, VertexFormat::UNorm8, 4);
        c[static_cast<int>(VertexAttribute::UV0)] = Channel(44, VertexFormat::Float32, 2);
    }
    else
    {
        c[static_cast<int>(VertexAttribute::Color)] = Channel(12, VertexFormat::UNorm8, 4);
        c[static_cast<int>(VertexAttribute::UV0)] = Channel(16, VertexFormat::Float32, 2);
    }
    return device.GetVertexDeclaration(channels);
}

// Draws without vertex buffers. Quads on a platform that lacks them are drawn as indexed
// triangles, two per quad.
void DrawUtil::DrawProcedural(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount)
{
    using namespace DrawUtilCpp;
    if (RefuseInstances(instanceCount))
        return;
    GfxDevice& device = GetGfxDevice();
    // The topology goes to the device unchanged unless it is quads, the platform has no quads and
    // no tessellation stage is active.
    if (topology != GfxPrimitiveType::Quads || GetGraphicsCaps().m_HasQuadTopology || IsTessellationStageActive(device))
    {
        device.DrawProceduralNullGeometry(topology, vertexCount, static_cast<uint32_t>(instanceCount));
        CountDirectDraw(device, vertexCount, instanceCount);
        return;
    }
    // Fewer than four vertices make no quad, so nothing is drawn, logged or counted. This also
    // stops negative counts before the unsigned conversion below.
    if (vertexCount < 4)
        return;
    // From this vertex count on the quad indices need 32 bits, so the draw is refused where such
    // index buffers do not exist.
    QUARN_LOG_RETURN_VOID_IF(vertexCount >= kMaxProceduralQuadVertices16Bit && !GetGraphicsCaps().m_Has32BitIndexBuffer,
                             kModeError, kTooManyQuads, DrawUtilCpp::kSourceFile, __LINE__);
    // 10 vertices give 2 quads and 12 indices; the 2 vertices left over are not drawn.
    const uint32_t quadCount = static_cast<uint32_t>(vertexCount) / 4;
    GfxBuffer* indices = device.GetQuadIndexBuffer(quadCount);
    QUARN_LOG_RETURN_VOID_IF(indices == nullptr, kModeError, kNoQuadIndexBuffer, DrawUtilCpp::kSourceFile, __LINE__);
    device.DrawProceduralIndexed(indices, GfxPrimitiveType::Triangles, static_cast<int32_t>(quadCount * 6),
                                 static_cast<uint32_t>(instanceCount));
    // Counts the caller's vertices, not the six indices per quad, so the statistics match the path
    // with native quads.
    CountDirectDraw(device, vertexCount, instanceCount);
}

void DrawUtil::DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int32_t indexCount,
                                     int32_t instanceCount)
{
    using namespace DrawUtilCpp;
    if (RefuseInstances(instanceCount))
        return;
    GfxDevice& device = GetGfxDevice();
    // The topology is passed on as given; the quad conversion of DrawProcedural is not applied to
    // a caller's index buffer.
    device.DrawProceduralIndexed(indexBuffer, topology, indexCount, static_cast<uint32_t>(instanceCount));
    CountDirectDraw(device, indexCount, instanceCount);
}

void DrawUtil::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t argumentsOffset)
{
    using namespace DrawUtilCpp;
    if (RefuseIndirect(arguments))
        return;
    // The vertex count is known only on the GPU, so the number of quad indices cannot be worked
    // out here as DrawProcedural does.
    QUARN_LOG_RETURN_VOID_IF(topology == GfxPrimitiveType::Quads && !GetGraphicsCaps().m_HasQuadTopology, kModeError,
                             kIndirectQuads, DrawUtilCpp::kSourceFile, __LINE__);
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(topology, arguments, argumentsOffset);
    CountIndirectDraw(device);
}

void DrawUtil::DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                             ComputeBufferID* arguments, uint32_t argumentsOffset)
{
    using namespace DrawUtilCpp;
    if (RefuseIndirect(arguments))
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, argumentsOffset);
    CountIndirectDraw(device);
}

void DrawUtil::DrawMesh(uint32_t vertexChannels, Mesh& mesh, int32_t subMeshIndex, const Matrix4x4f& world)
{
    using namespace DrawUtilCpp;
    GfxDevice& device = GetGfxDevice();
    // A copy, because the next call replaces the device's matrix. It is put back at the end so
    // that later draws do not inherit the mesh's matrix.
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(world, kPlainTransform);
    // -1 selects all submeshes; any other index is passed on without a range check.
    if (subMeshIndex == -1)
    {
        for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubMeshImmediate(device, vertexChannels, mesh, i);
    }
    else
        DrawMeshSubMeshImmediate(device, vertexChannels, mesh, subMeshIndex);
    device.SetWorldMatrix(saved);
}

void DrawUtil::SetupLineRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, const LineGeometryRecord& record)
{
    // The node gets its own copy in the cursor's memory, so the caller's record need not outlive
    // this call.
    auto* data = static_cast<LineGeometryRecord*>(cursor.Allocate(sizeof(LineGeometryRecord)));
    *data = record;
    node.customData = data;
    node.drawCallback = &DrawLineNode;
    node.batchedDrawCallback = &DrawLineNodesBatched;
    // The record's memory belongs to the cursor's allocator, so the node has nothing of its own to
    // clean up.
    node.cleanupCallback = nullptr;
}

void DrawUtil::DrawLineNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t subMeshIndex)
{
    using namespace DrawUtilCpp;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const LineGeometryRecord* record = RecordOf(node);
    // A node without a record or with an empty strip is skipped before any device state changes.
    if (record == nullptr || record->vertexByteSize == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // With an identity matrix the strip's vertices are taken as world-space positions.
    device.SetWorldMatrixAndType(Matrix4x4f::Identity, kIdentityTransform);
    SetupRenderNodeCustomProps(device, node, subMeshIndex);
    const uint32_t vertexSize = LineVertexSize(*record);
    const DrawBuffersRange range = LineRange(*record, vertexSize);
    // The draw gets a local copy, so the fence stored in the node's record is not written.
    GeometryJobFence fence = record->fence;
    device.DrawDynamicGeometry(record->vertexBuffer, vertexSize, DynamicVBOChunk(), 0, fence, &range, 1,
                               GetLineVertexDeclaration(device, record->hasNormalsAndTangents));
}

// Draws a run of line nodes with one device call, one range per strip.
void DrawUtil::DrawLineNodesBatched(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries,
                                    uint32_t entryCount, uint32_t vertexChannels, const RenderNodeRunContext& context)
{
    using namespace DrawUtilCpp;
    if (entryCount == 0)
        return;
    // Strips carry no per-instance data: under an instanced pass each draws on its own.
    if (context.instancing != nullptr)
    {
        for (uint32_t i = 0; i < entryCount; ++i)
            DrawLineNode(queue, entries[i].nodeIndex, vertexChannels, entries[i].subMeshIndex);
        return;
    }
    // The first record supplies the vertex buffer, layout and fence for the whole call, so every
    // node of a run must share them.
    const LineGeometryRecord* first = RecordOf(queue.GetNode(entries[0].nodeIndex));
    if (first == nullptr)
        return;
    GfxDevice& device = context.device != nullptr ? *context.device : GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::Identity, kIdentityTransform);
    const uint32_t vertexSize = LineVertexSize(*first);
    DrawBuffersRange stackRanges[kStackRanges];
    DrawBuffersRange* ranges = stackRanges;
    // 62 entries still fit on the stack and 63 go to temporary memory. Sizing by entries is
    // enough, since each adds at most one range.
    if (entryCount > kStackRanges)
        ranges = static_cast<DrawBuffersRange*>(QUARN_MALLOC(kMemTempAlloc, sizeof(DrawBuffersRange) * entryCount));
    // Counted apart from the entries so that skipped ones leave no holes: three entries with an
    // empty second strip give ranges 0 and 1.
    uint32_t rangeCount = 0;
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        const RenderNode& node = queue.GetNode(entries[i].nodeIndex);
        const LineGeometryRecord* record = RecordOf(node);
        if (record == nullptr || record->vertexByteSize == 0)
            continue;
        SetupRenderNodeCustomProps(device, node, entries[i].subMeshIndex);
        ranges[rangeCount++] = LineRange(*record, vertexSize);
    }
    GeometryJobFence fence = first->fence;
    // If every strip was empty there is nothing to draw, but control must still reach the release
    // below.
    if (rangeCount != 0)
        device.DrawDynamicGeometry(first->vertexBuffer, vertexSize, DynamicVBOChunk(), 0, fence, ranges, rangeCount,
                                   GetLineVertexDeclaration(device, first->hasNormalsAndTangents));
    // The pointer differs from the stack array only when memory was allocated, so a return added
    // between the allocation and this line would leak it.
    if (ranges != stackRanges)
        QUARN_FREE(kMemTempAlloc, ranges);
}
