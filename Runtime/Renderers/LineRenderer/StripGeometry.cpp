/*
 * Takes a strip from its place in the frame's vertex buffer to the render node that draws it.
 * PlaceStripGeometry comes first: its running offset lays the strips one after another, and the
 * total sizes the buffer. ScheduleStripGeometryJobs then gets that buffer and writes one fence and
 * chunk into the batch's slots. SetupStripRenderNode reads the finished slot last, so a node made
 * before scheduling would carry a stale fence and buffer.
 */
#include "Runtime/Renderers/LineRenderer/StripGeometry.h"

#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"

#include <cstddef>

static_assert(sizeof(LineVertex) == DrawUtil::kLineVertexSize && sizeof(LitLineVertex) == DrawUtil::kLitLineVertexSize);
static_assert(offsetof(LineVertex, color) == 12 && offsetof(LineVertex, uv) == 16, "the line node's 24-byte layout");
static_assert(offsetof(LitLineVertex, normal) == 12 && offsetof(LitLineVertex, tangent) == 24 &&
                  offsetof(LitLineVertex, color) == 40 && offsetof(LitLineVertex, uv) == 44,
              "the line node's 52-byte layout");

void SetupStripRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, const StripGeometrySlot& slot,
                          uint32_t batchKey)
{
    const uint32_t stride = GetLineVertexStride(slot.hasLightingData);
    LineGeometryRecord record;
    record.fence = slot.jobSlot;
    record.vertexBuffer = slot.vertexBuffer;
    // The line renderer keeps a strip's bytes within 32 bits (FitsLineVertexBound).
    record.vertexByteSize = static_cast<uint32_t>(slot.vertexCount * stride);
    record.hasNormalsAndTangents = slot.hasLightingData;
    // Exact, since placement rounded the offset up to a multiple of the stride: byte 104 in the
    // 52-byte layout is vertex 2.
    record.firstVertex = slot.vertexByteOffset / stride;
    DrawUtil::SetupLineRenderNode(cursor, node, record);
    // Both batch keys are even, which leaves the low bit for the layout: line strips get 12 or 13,
    // trail strips 10 or 11.
    node.meshWord = batchKey | (slot.hasLightingData ? 1u : 0u);
}

void PlaceStripGeometry(StripGeometrySlot& slot, DynamicVBOGeometryJobDescriptor& descriptor, uint64_t vertexCount,
                        uint32_t stride, bool hasLightingData, uint64_t& offset)
{
    descriptor.vertexCount = static_cast<uint32_t>(vertexCount);
    descriptor.vertexStride = stride;
    descriptor.indexStride = 2;
    slot.vertexCount = vertexCount;
    // Strides of 24 and 52 are no powers of two, so this divides instead of masking. After four
    // 24-byte vertices, a lit strip moves from byte 96 to 147 / 52 * 52 = 104.
    offset = (offset + stride - 1) / stride * stride;
    slot.vertexByteOffset = static_cast<uint32_t>(offset);
    slot.hasLightingData = hasLightingData;
    offset += vertexCount * stride;
}

void ScheduleStripGeometryJobs(GfxDevice* device, const dynamic_array<StripGeometrySlot*>& scheduled, uint64_t byteCount,
                               DynamicVBOGeometryJobFunc job, DynamicVBOGeometryJobCompletion completion,
                               DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count)
{
    TransientBufferRef buffer;
    // The size is tested at 64 bits before the cast, which would otherwise wrap to a small buffer.
    if (device != nullptr && count > 0 && byteCount <= 0xFFFFFFFFu)
        buffer = GetGeometryJobBuffer(*device, kGfxBufferTargetVertex, static_cast<uint32_t>(byteCount));
    if (buffer.buffer == nullptr)
    {
        // A count of 0 keeps the strips from being drawn with an earlier frame's fence and buffer.
        for (StripGeometrySlot* slot : scheduled)
            slot->vertexCount = 0;
        completion(descriptors);
        return;
    }
    DynamicVBOChunk chunk;
    chunk.buffer = buffer.buffer;
    chunk.size = buffer.size;
    chunk.kind = kDynamicVBOChunkVertices;
    chunk.mapped = buffer.mapped;
    // The whole batch shares one fence, so each strip's node waits on the same slot.
    const GeometryJobFence slot = GetGeometryJobTasks().ReserveJobSlot();
    for (StripGeometrySlot* strip : scheduled)
    {
        strip->jobSlot = slot;
        strip->vertexBuffer = chunk;
    }
    device->ScheduleDynamicVBOGeometryJobs(slot, job, completion, descriptors, count, &chunk, nullptr);
}
