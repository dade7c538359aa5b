#pragma once
// The two geometry routines a dynamic batch fills its chunk with: copying a mesh's index range with
// a new base vertex, and transforming its vertex range into the batch's layout. Pure functions over
// caller memory: any thread (the geometry jobs of batch rendering run them on job workers).
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

// The packed source layout of a mesh's vertices: the position stream's stride, the stride of the
// stream that holds the texture-coordinate channels, their byte size per vertex and the byte offset
// of the first of them.
constexpr uint64_t PackBatchSourceLayout(uint32_t positionStride, uint32_t texCoordStride, uint32_t texCoordBytes,
                                         uint32_t texCoordOffset)
{
    return (static_cast<uint64_t>(positionStride & 0xFF) << 48) | (static_cast<uint64_t>(texCoordStride & 0xFF) << 40) |
           (static_cast<uint64_t>(texCoordBytes & 0xFF) << 32) | texCoordOffset;
}

// Transform flags: normals (3 floats) and tangents (4 floats) follow the position in the source
// stream and in the output, in that order.
enum BatchTransformFlags : uint32_t
{
    kBatchTransformNormals = 0x1,
    kBatchTransformTangents = 0x2,
};

// Bytes one output vertex takes for the layout and flags: position, normal and tangent as the flags
// say, then the texture-coordinate block.
uint32_t GetBatchVertexSize(uint64_t sourceLayout, uint32_t flags);

// Copies count indices from source + sourceOffset, adding (newBase - firstVertex) to each. For
// strips, an instance written at a base above 0 (every mesh of a batch but the first) starts with
// two joining indices (the index before destination, then its own first index rebased), and an
// odd count ends by repeating its last index, so the next strip starts facing the same way.
// Returns the indices written.
uint32_t CopyIndicesWithBaseVertex(uint16_t* destination, const uint16_t* source, uint32_t sourceOffset,
                                   uint32_t count, uint32_t firstVertex, uint32_t newBase, bool isStrip);

// Writes vertexCount vertices starting at firstVertex of vertexData into destination, each
// outputStride bytes apart: positions transformed as points, normals and tangents as directions,
// texture coordinates copied. Returns vertexCount.
uint32_t TransformBatchVertices(uint8_t* destination, uint32_t outputStride, const Matrix4x4f& matrix,
                                const uint8_t* vertexData, uint32_t firstVertex, uint32_t vertexCount,
                                uint64_t sourceLayout, uint32_t flags);
