#pragma once
// Drawing services of render nodes shared by the renderer kinds: the per-sub-mesh choice of a node's
// custom properties, the draw and clean-up callbacks of mesh-based nodes, an immediate draw of one
// sub-mesh of a mesh, the three stencil states of sprite masking, the colour conversion of sprites
// and the resizing of sprite geometry. Everything draws through the device interface.
// Threads: the draw and clean-up callbacks wherever the render queue executes its nodes (main thread
// or a render job); the rest on the thread that draws.
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct DeviceStencilState;
class GfxDevice;
class GfxDrawRun;
class Mesh;
class MeshRenderingData;
struct SharedMeshData;

// A mesh node's custom data: the mesh's rendering data and that of an optional second mesh of
// additional vertex streams, and the mesh's geometry block (its CPU copies, which batches read), one
// reference each.
struct MeshRenderNodeData
{
    MeshRenderingData* mesh = nullptr;
    MeshRenderingData* additionalStreams = nullptr;
    SharedMeshData* sharedMesh = nullptr;
};

// Hands the node's property sheet for the sub-mesh to the device (ApplyPropertySheetShared); nothing
// without one.
void SetupRenderNodeCustomProps(GfxDevice& device, const RenderNode& node, int32_t subMeshIndex);
// The node's property sheet for the sub-mesh: the single one, or the entry (sub-mesh - first
// sub-mesh) of the per-material array; null when there is none or the entry is outside the array.
const ShaderPropertySheet* GetRenderNodeCustomProps(const RenderNode& node, int32_t subMeshIndex);

// The clean-up callback of mesh nodes: releases the node's mesh-rendering-data references.
void MeshRenderNodeCleanup(RenderNodeQueue& queue, uint32_t nodeIndex);
// The draw callback of mesh nodes: one DrawBuffers of the sub-mesh on the current device, after
// the node's custom properties; nothing when the mesh data has no buffers for it.
void MeshRenderNodeDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels, int32_t subMeshIndex);
// Mesh nodes' draws of a run (each entry's node draws through MeshRenderNodeDraw) through the device's
// run of draws, a block at a time: the calls SetWorldMatrix with the node's matrix and then its draw
// callback make, in their order. A node whose draw calls the device for more (a sheet of its own, the
// default stream) or draws nothing makes those calls itself, on device.
void DrawMeshRenderNodeRun(GfxDevice& device, GfxDrawRun& run, const RenderNodeQueue& queue,
                           const RenderNodeRunEntry* entries, uint32_t count, uint32_t vertexChannels);
// Fills the node's custom data with references to the two rendering data records (the second may be
// null) from the queue's cursor and sets the mesh callbacks (a run draws through RenderMultipleMeshes).
// The node takes over the reference the caller holds on sharedMesh (null: the node never joins a
// static or dynamic batch).
void SetupMeshRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, MeshRenderingData* mesh,
                         MeshRenderingData* additionalStreams, SharedMeshData* sharedMesh = nullptr);
// The same for a renderer's two records: the references of sharedMesh (whose owner keeps its own),
// mesh and additionalStreams through the cursor, so that a preparation job counts them in its batch.
void SetupMeshRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, MeshRenderingData* mesh,
                         MeshRenderingData* additionalStreams, const SharedMeshData& sharedMesh);

// Applies the pass of material slot materialSlot for the node; false skips that slot's draw.
using RenderNodePassApplier = bool (*)(GfxDevice& device, const RenderNode& node, int32_t materialSlot, void* userData);
// Main thread, at start-up; null removes it.
void SetRenderNodePassApplier(RenderNodePassApplier applier, void* userData);
// The sub-mesh that material slot draws: first sub-mesh + slot for a static-batch node, else the slot.
int32_t GetRenderNodeSubMeshForMaterial(const RenderNode& node, int32_t materialSlot);
// Every material slot of the node in order (a static-batch node's slots up to its sub-mesh count):
// the slot's pass, then the node's draw callback for the slot's sub-mesh. The pass comes from the
// materials' pass application, which installs itself with SetRenderNodePassApplier; without one, the
// node draws with whatever pass the device has.
void DrawRenderNodeMaterials(GfxDevice& device, const RenderNodeQueue& queue, uint32_t nodeIndex,
                             uint32_t vertexChannels);

// A hull or domain program is active: quads and sub-meshes draw as patches.
bool IsTessellationStageActive(GfxDevice& device);
// Draws one sub-mesh (clamped to the last) of the mesh, with the second mesh's streams after its
// own; patches-style ranges when a hull or domain stage is active; nothing for an empty range.
void DrawMeshSubMeshImmediate(GfxDevice& device, uint32_t vertexChannels, Mesh& mesh, int32_t subMeshIndex,
                              Mesh* additionalStreams = nullptr);

// The mask interactions of sprites: 0 none, 1 visible inside the mask, 2 visible outside it.
constexpr int32_t kSpriteMaskInteractionCount = 3;
// The device stencil state of the interaction; null for any other value.
DeviceStencilState* CreateSpriteMaskStencilState(GfxDevice& device, int32_t maskInteraction);
// The state with stencil reference 1.
void ApplySpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state);

// In linear colour space red, green and blue go from gamma to linear first; then each channel is
// clamped to 0..1, times 255, plus 0.5, truncated.
ColorRGBA32 ConvertSpriteColorToColor32(const ColorRGBAf& color);
// The sprite render data's vertices: that many, with exactly the position and first texture
// coordinate channels (others removed, missing ones added).
void ResizeSpriteVertices(VertexData& vertices, uint32_t vertexCount);
// The sprite render data's 16-bit indices: that many.
void ResizeSpriteIndices(dynamic_array<uint16_t>& indices, uint32_t indexCount);
