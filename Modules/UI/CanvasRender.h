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

class Camera;
class Canvas;
class GfxBuffer;
class Material;
struct CanvasBatch;
struct CanvasBatchData;

// The vertex layout of canvas geometry with the channel mask (CanvasVertexChannel bits): position,
// then normal and tangent when present, the colour as four bytes, the first coordinates, then the
// further coordinates present; one stream.
VertexChannelsInfo GetCanvasVertexChannels(uint32_t channelMask);

// Switches the clipping keyword to what a batch needs; answers whether it was enabled. The restore
// undoes exactly that switch.
bool SwitchCanvasClipKeyword(Material& material, bool need);
void RestoreCanvasClipKeyword(Material& material, bool had, bool need);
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

// Bits 44 to 63 of a canvas batch node's sorting data, all set; bits 32 to 43 stay clear.
inline constexpr uint32_t kCanvasSortingHighBits = 0xFFFFFu;
// Low 32 bits: the sorting layer value and the sorting order, each moved by 32768 into 16 bits.
uint64_t GetCanvasBatchSortingData(int32_t sortingLayerValue, int32_t sortingOrder);
// One renderer for the batch (nothing when the sorting canvas's merged bounds are empty), with the
// sorting canvas's layer and order, holding the batch's sub-batches.
void CreateIntermediateRenderer(Canvas& canvas, const CanvasBatch& batch, const Matrix4x4f& matrix, int32_t layer,
                                Camera* camera, uint16_t order);
// A camera or world canvas tree's batches as renderers of the camera (every camera without one):
// nested canvases at their place, the counter raised before each renderer. A camera that is not
// active and enabled gets none unless forced.
void CreateIntermediateRenderers(Canvas& canvas, Camera* camera, uint16_t& counter, bool force);
