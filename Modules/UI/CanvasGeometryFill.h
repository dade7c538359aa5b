#pragma once
// The last step of a canvas build: every active draw item's vertices in canvas space with their final
// colour, and its indices rebased to its sub-batch's base vertex, written into the canvas's mapped
// buffers in sorted order, by the geometry job or by the batch step that meets it there; then the
// instructions' mesh references and the build's memory go.
#include "Modules/UI/CanvasBatchTypes.h"

#include "Runtime/Jobs/JobFence.h"

#include <atomic>
#include <cstdint>

// Bits of CanvasFillJobData::meeting.
constexpr uint32_t kCanvasBatchesMade = 1;     // the batch step made the draw items
constexpr uint32_t kCanvasGeometryWaiting = 2; // the geometry job has the buffers mapped and waits
constexpr uint32_t kCanvasGeometryFilled = 4;  // the batch step filled them

struct CanvasFillJobData
{
    GeometryJobData head; // the device's write pointers
    JobFence dependency;
    // Whichever of the batch step and the geometry job comes second fills the buffers.
    std::atomic<uint32_t> meeting{0};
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
// The batch step's end, once its draw items are made: fills the buffers when the geometry job already
// waits with them mapped (it then only frees), else leaves the fill to that job.
void MeetCanvasGeometryJob(CanvasFillJobData& job);
// The geometry job: places every item and fills them (in blocks on the workers when there are many),
// or waits for the batch step that does, then frees the draw items, the state and the data.
void FillGeometryJob(GeometryJobData* data);
