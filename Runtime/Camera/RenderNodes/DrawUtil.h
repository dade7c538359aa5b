#pragma once
// Draws between callers and the graphics device: procedural draws (no vertex input; the vertex
// shader works from the vertex and instance index) with direct or GPU-side arguments, quads drawn
// as indexed triangles of the device's quad index buffer where the device has no quad topology; a
// mesh under a world matrix; and the draw callbacks of line and trail render nodes, which draw the
// triangle strip their geometry job wrote. Refusals log one error and draw nothing.
//
// Threads: whichever thread drives the current device (GetGfxDevice); no locks of their own.
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;
class Mesh;
class Matrix4x4f;
struct ComputeBufferID;

// What a line or trail renderer's geometry job wrote for its node: the strip's vertices in the
// 24-byte layout (position, colour, first texture coordinate) or, with normals and tangents, the
// 52-byte one (position, normal, tangent, colour, first texture coordinate).
struct LineGeometryRecord
{
    GeometryJobFence fence = kNoGeometryJob;
    DynamicVBOChunk vertexBuffer;
    uint32_t vertexByteSize = 0; // 0: nothing to draw
    bool hasNormalsAndTangents = false;
    uint32_t firstVertex = 0;
};

namespace DrawUtil
{
constexpr uint32_t kLineVertexSize = 24;
constexpr uint32_t kLitLineVertexSize = 52;

// Quads without the device's quad topology draw up to this many vertices with 16-bit indices.
constexpr int32_t kMaxProceduralQuadVertices16Bit = 65540;

void DrawProcedural(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount);
void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int32_t indexCount,
                           int32_t instanceCount);
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t argumentsOffset);
void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID* arguments,
                                   uint32_t argumentsOffset);

// Every sub-mesh in order for -1, else the one given; the device's world matrix is restored after.
void DrawMesh(uint32_t vertexChannels, Mesh& mesh, int32_t subMeshIndex, const Matrix4x4f& world);

// The device's layout of the 24-byte vertices (position, colour bytes, first texture coordinate)
// that lines, halos and flares build, or of the 52-byte lit line vertices.
VertexDeclaration* GetLineVertexDeclaration(GfxDevice& device, bool normalsAndTangents);

// The node's record sits in its custom data; a node without one draws nothing.
void SetupLineRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, const LineGeometryRecord& record);
// The render-node callbacks of line nodes: identity world matrix, each node's custom properties, one
// triangle strip per node; a run draws every node's strip in one device call from the first node's
// buffer and layout.
void DrawLineNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels, int32_t subMeshIndex);
void DrawLineNodesBatched(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
                          uint32_t vertexChannels, const RenderNodeRunContext& context);
} // namespace DrawUtil
