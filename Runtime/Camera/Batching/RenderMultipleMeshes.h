#pragma once
// The mesh nodes' run callback: a run of mesh render nodes with one shader pass, drawn in as few draw calls as it can,
// in this order of preference: the whole run to the pass's instancing batcher; nodes of one static batch that follow
// each other as one draw of their sub-mesh ranges (touching ranges merged); small meshes that follow each other
// transformed into world space by geometry jobs into one dynamic vertex and index chunk and drawn at once; every other
// node alone through its own draw callback. Also the geometry job of the dynamic batches. Threads: the callback and the
// batch draws on the thread that draws the queue (with the run's device); the geometry job on job workers, over copies
// of its instances and the meshes' CPU copies, which the batch holds references on until the device has drawn them.
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstdint>

class GfxDevice;
class VertexDeclaration;
struct MeshDrawBuffers;
struct SharedMeshData;
struct SubMesh;

// Dynamic batching's limits: per mesh, per batch and per geometry job.
namespace DynamicBatchLimits
{
constexpr uint32_t kMaxMeshVertices = 300;
constexpr uint32_t kMaxMeshAttributes = 900; // vertices x channels
constexpr uint32_t kMaxBatchVertices = 65536; // below
constexpr uint32_t kMaxBatchIndices = 32000;
constexpr uint32_t kMinJobIndexBudget = 4000;
constexpr uint32_t kMaxJobsPerBlock = 88;
constexpr uint32_t kMaxInstancesPerJob = 64;
} // namespace DynamicBatchLimits

// The render-multiple callback of mesh renderers (RenderNodeBatchedDrawCallback).
void RenderMultipleMeshes(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
                          uint32_t vertexChannels, const RenderNodeRunContext& context);

// The pass's channels for batching: the texture-coordinate range (channels 3 to 11) widened to every
// channel between its lowest and highest set bit; the other bits as they are.
uint32_t WidenBatchChannelMask(uint32_t channelMask);

// Whether the sub-mesh (vertex count, base vertex) of the mesh can join a dynamic batch: CPU copies of
// indices and vertices, at most 300 vertices and 900 vertex attributes of the mask, the default
// layout, 16-bit indices and base vertex 0.
bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount, uint32_t baseVertex);

// One draw of the static-batch entries' sub-meshes (each clamped to the last) with the mesh's index
// buffer and the given streams: ranges that follow each other in the index buffer with one base
// vertex and topology (triangles or quads) merge; quads are drawn from their triangle form, strips from
// theirs under tessellation.
void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& worldMatrix, const SharedMeshData& mesh,
                     const MeshDrawBuffers& streams, const RenderNodeRunEntry* entries, uint32_t count);

// The dynamic batch of the entries (each of them accepted by CanDynamicBatchMesh, of one topology and
// one set of present channels) in blocks of geometry jobs.
void DrawDynamicBatchWithJobs(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* entries,
                              uint32_t count, uint32_t channelMask, uint32_t presentChannels,
                              const VertexChannelFormats& sourceFormat, GfxPrimitiveType topology);

// The per-node setup of instanced runs: the node's draw buffers for the sub-mesh and the channels
// given as the caller value.
bool SetupInstancedNode(GfxDevice& device, const RenderNode& node, uintptr_t vertexChannels, int32_t subMeshIndex,
                        MeshDrawBuffers& out);

// The geometry job of a dynamic batch and its clean-up (DynamicVBOGeometryJobFunc and its completion).
void DynamicBatchGeometryJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index);
void FreeDynamicBatchJobData(DynamicVBOGeometryJobDescriptor* descriptors);
