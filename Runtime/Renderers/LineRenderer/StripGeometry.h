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
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;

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

// Places the slot's strip in the frame's vertex buffer at `offset` (rounded up to the stride) and
// describes its job; `offset` moves past the strip.
void PlaceStripGeometry(StripGeometrySlot& slot, DynamicVBOGeometryJobDescriptor& descriptor, uint64_t vertexCount,
                        uint32_t stride, bool hasLightingData, uint64_t& offset);

// Hands the frame's strips to one batch of geometry jobs: a vertex buffer of `byteCount` bytes from the
// frame's geometry job buffers, and the job slot and buffer chunk written into every scheduled strip.
// Without a device, a job or a buffer, the strips draw nothing and `completion` frees the batch at once.
void ScheduleStripGeometryJobs(GfxDevice* device, const dynamic_array<StripGeometrySlot*>& scheduled, uint64_t byteCount,
                               DynamicVBOGeometryJobFunc job, DynamicVBOGeometryJobCompletion completion,
                               DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count);
