#pragma once
// The last job of a canvas build: every active draw item's vertices in canvas space with their final
// colour, and its indices rebased to its sub-batch's base vertex, written into the canvas's mapped
// buffers in sorted order; then the instructions' mesh references and the build's memory go.
#include "Modules/UI/CanvasBatchTypes.h"

#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

struct CanvasFillJobData
{
    GeometryJobData head; // the device's write pointers
    JobFence dependency;
    BatchBuildState* state = nullptr;
    bool linear = false;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
};

// Each component clamped to [0, 1], times 255, rounded.
uint32_t ConvertCanvasColorToColor32(const float (&colour)[4]);
// Writes the items (when both pointers are given, up to the capacities in vertices and indices) and
// releases their references; frees nothing.
void FillCanvasGeometry(void* vertexOut, uint16_t* indexOut, const CanvasDrawItem* items, uint32_t count,
                        uint32_t channelMask, uint32_t stride, bool linear, uint32_t vertexCapacity = UINT32_MAX,
                        uint32_t indexCapacity = UINT32_MAX);
// The geometry job: waits for the dependency, places every item, fills them in blocks on the
// workers, then frees the draw items, the state and the data.
void FillGeometryJob(GeometryJobData* data);
