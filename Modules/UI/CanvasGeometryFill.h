#pragma once
// The last job of a canvas build: every active draw item's vertices in canvas space with their final
// colour, and its indices rebased to its sub-batch's base vertex, written into the canvas's mapped
// buffers in sorted order; then the instructions' mesh references and the build's memory go.
#include "Modules/UI/CanvasBatchTypes.h"

#include "Runtime/Jobs/BlockRange.h"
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

// Items per fill block at least; fewer fill in the geometry job itself.
constexpr uint32_t kCanvasFillMinItemsPerBlock = 128;

// Where one item's vertices and indices go in the buffers.
struct CanvasItemPlacement
{
    static constexpr uint32_t kNotWritten = UINT32_MAX;
    uint32_t vertex = kNotWritten; // kNotWritten: the item writes nothing
    uint32_t index = 0;
};

// What every vertex written holds besides position and colour.
struct CanvasFillLayout
{
    uint32_t stride = 0;
    bool normals = false;
    bool tangents = false;
    uint32_t uvSlots = 0;
    uint8_t uvChannels[4] = {}; // the source coordinates of each slot
};
CanvasFillLayout GetCanvasFillLayout(uint32_t channelMask, uint32_t stride);

// The places in the buffers, in item order, as one sequential fill takes them: an inactive item, one
// whose sub-mesh lies past its mesh's data, or all of them when not writable, writes nothing, and
// none does after the first that would pass a capacity.
void PlaceCanvasItems(bool writable, const CanvasDrawItem* items, uint32_t count, CanvasItemPlacement* placements,
                      uint32_t vertexCapacity, uint32_t indexCapacity);
// Writes the placed items of [begin, end); any thread, blocks of one build apart at once.
void FillCanvasItems(uint8_t* vertexOut, uint16_t* indexOut, const CanvasDrawItem* items,
                     const CanvasItemPlacement* placements, uint32_t begin, uint32_t end, const CanvasFillLayout& layout,
                     bool linear);
// Drops the references of the active items of [begin, end).
void ReleaseCanvasItems(const CanvasDrawItem* items, uint32_t begin, uint32_t end);

struct CanvasFillBlocks
{
    const CanvasDrawItem* items = nullptr;
    CanvasItemPlacement* placements = nullptr;
    uint8_t* vertexOut = nullptr;
    uint16_t* indexOut = nullptr;
    CanvasFillLayout layout;
    bool linear = false;
    BlockRange ranges[kMaxBlockRanges];
};
// One block of a geometry job's fill: its items written, then their references dropped.
void FillCanvasBlockJob(void* userData, unsigned block);
