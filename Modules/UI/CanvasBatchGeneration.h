#pragma once
// Instructions in sorted order become batches (one material each), sub-batches (one texture and clip state
// each: a draw call with its own property sheet) and one draw item per instruction for the geometry
// fill. Sub-batch records and their sheets persist from build to build; a sheet someone else still
// holds is left to them and replaced. Runs in one job after the sort.
#include "Modules/UI/CanvasBatchTypes.h"

#include <cstdint>

// The most vertices one sub-batch draws: its indices are 16-bit from its base vertex.
constexpr uint32_t kCanvasMaxSubBatchVertices = 65535;

// The instructions are read in the order of the positions in order (the sort's); draw item k is the
// k-th of that order. canvasName names the canvas in the warning about an instruction too large for
// any sub-batch.
void GenerateBatches(CanvasBatchData& batchData, const RenderInstruction* instructions, const uint32_t* order,
                     CanvasDrawItem* drawItems, uint32_t count, bool linear, const char* canvasName = "");
// The per-draw property names, resolved once.
struct CanvasSubBatchPropertyNames
{
    int32_t mainTex, mainTexTexelSize, alphaTex, textureSampleAdd, useClipRect, clipRect;
};
const CanvasSubBatchPropertyNames& GetCanvasSubBatchPropertyNames();
