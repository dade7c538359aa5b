/*
 * Fills in draw ranges for particle quads, mesh slices and trails, and picks a node's batching
 * class. The three append functions only add to the caller's array and never clear it, and each
 * turns a byte offset into a vertex number with BaseVertexAtOffset, which rounds up to a whole
 * vertex.
 */
#include "Modules/ParticleSystem/ParticleSystemDrawRanges.h"

#include <algorithm>

namespace ParticleSystemDrawRangesCpp
{
constexpr int32_t kBatchClassQuads = 1;
constexpr int32_t kBatchClassMesh32 = 0;
constexpr int32_t kBatchClassMesh16 = 1;
constexpr int32_t kBatchClassInstanced32 = 12;
constexpr int32_t kBatchClassInstanced16 = 13;
} // namespace ParticleSystemDrawRangesCpp

void AppendQuadDrawRanges(uint32_t particleCount, uint32_t vertexOffset, uint32_t stride, uint32_t indexStartByte,
                          dynamic_array<DrawBuffersRange>& ranges)
{
    uint32_t offset = vertexOffset;
    // With 20000 particles at offset 0 this gives chunks of 16384 and 3616: index counts 98304 and
    // 21696, the second with base vertex 65536. A count of 0 adds nothing.
    for (uint32_t first = 0; first < particleCount; first += kParticlesPerQuadChunk)
    {
        const uint32_t n = std::min(kParticlesPerQuadChunk, particleCount - first);
        DrawBuffersRange range;
        range.topology = GfxPrimitiveType::Triangles;
        // The same index start serves each chunk; only the base vertex moves.
        range.firstIndexByte = indexStartByte;
        range.indexCount = 6 * n;
        range.baseVertex = BaseVertexAtOffset(offset, stride);
        range.vertexCount = 4 * n;
        ranges.push_back(range);
        offset += 4 * n * stride;
    }
}

void AppendMeshDrawRange(uint32_t indexCount, uint32_t vertexCount, uint32_t vertexOffset, uint32_t stride,
                         uint32_t indexStartByte, dynamic_array<DrawBuffersRange>& ranges)
{
    if (indexCount == 0)
        return;
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType::Triangles;
    range.firstIndexByte = indexStartByte;
    range.indexCount = indexCount;
    range.baseVertex = BaseVertexAtOffset(vertexOffset, stride);
    range.vertexCount = vertexCount;
    ranges.push_back(range);
}

void AppendTrailDrawRange(uint32_t vertexCount, uint32_t vertexOffset, uint32_t stride,
                          dynamic_array<DrawBuffersRange>& ranges)
{
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType::TriangleStrip;
    // Without indices there is no base vertex to add, so the start goes into firstVertex.
    range.firstVertex = BaseVertexAtOffset(vertexOffset, stride);
    range.vertexCount = vertexCount;
    ranges.push_back(range);
}

int32_t ComputeParticleBatchingClass(bool meshRow, bool index32, bool instancing)
{
    using namespace ParticleSystemDrawRangesCpp;
    // Tested first, so quads ignore index32 and instancing. They share the value 1 with
    // non-instanced 16-bit meshes.
    if (!meshRow)
        return kBatchClassQuads;
    if (instancing)
        return index32 ? kBatchClassInstanced32 : kBatchClassInstanced16;
    return index32 ? kBatchClassMesh32 : kBatchClassMesh16;
}
