#pragma once
// Drawing a canvas: overlay canvases straight on the graphics device, batch by batch from the geometry
// their last batch build left, each batch's material passes bound once and its sub-batches drawn inside
// each pass. A batch standing for a nested canvas hands over to that canvas, so nested canvases draw at
// their place in the parent's order.
//
// Threads: main thread; every path waits for the canvas's batch and geometry jobs before it reads.
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

class Canvas;
class GfxBuffer;
struct CanvasBatch;
struct CanvasBatchData;

// The vertex layout of canvas geometry with the channel mask (CanvasVertexChannel bits): position,
// then normal and tangent when present, the colour as four bytes, the first coordinates, then the
// further coordinates present; one stream.
VertexChannelsInfo GetCanvasVertexChannels(uint32_t channelMask);

// Waits for the canvas's batch job and its geometry job on the device.
void WaitForCanvasJobs(Canvas& canvas);
// An orthographic projection over the rendering size of the canvas's display, times the root canvas
// transform's local-to-world matrix.
Matrix4x4f GetOverlayProjection(Canvas& canvas);
// Projection from GetOverlayProjection; view and world identity.
void SetupOverlayMatrices(Canvas& canvas);
// True when a sub-batch of the batch switches clipping to its rectangle on.
bool UsesClipRect(const CanvasBatchData& data, const CanvasBatch& batch);
// Every pass of the batch's material with each of its sub-batches, the clipping keyword switched for
// the draw and restored after it; nothing without a material or buffers.
void DrawOverlayBatch(Canvas& canvas, const CanvasBatch& batch, GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer);
// Draws an overlay canvas tree, when its scene's culling mask lets the default cameras see it.
void RenderOverlay(Canvas& canvas);
