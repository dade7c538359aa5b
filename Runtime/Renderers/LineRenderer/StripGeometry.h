#pragma once
// What a line or trail renderer prepared for this frame, and the render node that draws it: one
// triangle strip from the frame's shared vertex buffer of its kind, starting at a multiple of its
// stride, after its geometry job.
//
// Threads: the slot is written and read on the main thread; the node is drawn where the render
// queue executes.
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct StripGeometrySlot
{
    GeometryJobFence jobSlot = kNoGeometryJob;
    DynamicVBOChunk vertexBuffer;
    uint32_t vertexByteOffset = 0; // a multiple of the stride
    bool hasLightingData = false;
    uint64_t vertexCount = 0; // 0: nothing to draw
};

// Batching keys of strip nodes (OR the lighting flag).
constexpr uint32_t kLineStripBatchKey = 12;
constexpr uint32_t kTrailStripBatchKey = 10;

// Copies the slot into the node's line geometry record from the cursor; the node draws through the
// line-node callbacks (DrawUtil.h).
void SetupStripRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, const StripGeometrySlot& slot,
                          uint32_t batchKey);
