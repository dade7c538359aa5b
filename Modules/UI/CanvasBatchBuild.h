#pragma once
// A canvas's batch build: its element list becomes render instructions in per-block jobs (a small
// canvas in one job, which also does the rest of the batch step), a combine step joins the blocks,
// then the sort (CanvasBatchSort.h), the batch generation (CanvasBatchGeneration.h) and the device's
// geometry job (CanvasGeometryFill.h) follow, each freeing the per-build memory of the step before
// it. The main thread schedules and goes on; whoever reads the results waits for the batch fence
// (batches) or the geometry job (buffers).
#include "Modules/UI/CanvasBatchTypes.h"
#include "Modules/UI/CanvasRenderData.h"

#include <cstdint>

// Elements per block at least; small canvases build in one block.
constexpr uint32_t kCanvasBuildMinElementsPerBlock = 256;
// Up to this many elements the whole batch step is one job.
constexpr uint32_t kCanvasBuildOneJobElements = 1024;

// Starts the chain and returns at once. Main thread.
void ScheduleBatchBuild(CanvasBatchData& batchData, uint32_t elementCount, const CanvasElement* elements,
                        uint32_t vertexTotal, uint32_t indexTotal, const CanvasBatchSettings& settings);
// Keeps the canvas's buffers while it is their only holder and they fit; otherwise makes new ones.
// Main thread.
void PrepareGeometryBuffers(CanvasBatchData& batchData, uint32_t vertexTotal, uint32_t indexTotal,
                            int32_t additionalChannels);
// Fills out from slot `slot` of the element, or leaves it unused when the element draws nothing there.
// Takes a mesh reference for a used instruction that is not a placeholder.
void BuildRenderInstruction(RenderInstruction& out, const CanvasElement& element, int32_t slot, bool screenSpace);
// True when every vertex of the mesh's colour channel is transparent (also for no vertices); false
// without a colour channel of four floats or four normalized bytes.
bool IsMeshFullyTransparent(const SharedMeshData& meshData);
// Waits for the batch job and the geometry job of the last build. Main thread.
void WaitForBatchBuild(CanvasBatchData& batchData);
