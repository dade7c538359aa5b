#include "Runtime/Renderers/LineRenderer/StripGeometry.h"

#include "Runtime/Camera/RenderNodes/DrawUtil.h"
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
    record.firstVertex = slot.vertexByteOffset / stride;
    DrawUtil::SetupLineRenderNode(cursor, node, record);
    node.meshWord = batchKey | (slot.hasLightingData ? 1u : 0u);
}
