#pragma once
// The two geometry routines a dynamic batch fills its chunk with: copying a mesh's index range with a new base vertex,
// and transforming its vertex range into the batch's layout; and the strided vertex transform under the second. Pure
// functions over caller memory: any thread (the geometry jobs of batch rendering run them on job workers).
// A batched vertex is, in this order: the position (3 floats); the normal (3 floats) when the pass reads normals; the
// tangent (4 floats) when it reads tangents; the source's block of colour and texture-coordinate channels, copied as
// they are stored; then a colour (4 bytes) and a first texture coordinate (2 floats) when the pass reads them and the
// mesh lacks them. Missing channels take the values of the device's default vertex stream: normal and colour zero,
// tangent one.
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

// Bits of an instance's transform flags (MakeBatchTransformFlags).
namespace BatchTransformFlags
{
constexpr uint32_t kOutputNormal = 1u << 0;     // the output has a normal after the position
constexpr uint32_t kOutputTangent = 1u << 1;    // the output has a tangent after the normal
constexpr uint32_t kSkipSourceNormal = 1u << 2; // the source has a normal the output has not
constexpr uint32_t kFillNormal = 1u << 3;       // the output's normal is not in the source
constexpr uint32_t kFillColor = 1u << 4;        // a colour follows the block
constexpr uint32_t kFillTexCoord0 = 1u << 5;    // a first texture coordinate follows the block (and colour)
constexpr uint32_t kFillTangent = 1u << 6;      // the output's tangent is not in the source
constexpr uint32_t kNormalizeNormals = 1u << 7; // the transform scales unevenly: normals renormalised
} // namespace BatchTransformFlags

// The flags of an instance: `missing` is the channels the pass reads and the mesh lacks (normal,
// tangent and colour bits, and the first texture coordinate's bit when a set is missing and the mesh
// has no first set), `passChannels` the channels the pass reads, `presentChannels` the mesh's and
// `transformType` the node's transform flags (bit 1: non-uniform scale).
uint32_t MakeBatchTransformFlags(uint32_t missing, uint32_t passChannels, uint32_t presentChannels,
                                 uint32_t transformType);

// Bytes one output vertex takes for the layout and flags.
uint32_t GetBatchVertexSize(uint64_t sourceLayout, uint32_t flags);

// Writes the two triangles (a, b, c) and (a, c, d) of each whole quad (a, b, c, d) of the indices:
// count / 4 * 6 indices. Returns that count.
uint32_t ExpandQuadIndices(const uint16_t* quads, uint32_t count, uint16_t* triangles);

// Copies count indices from source + sourceOffset, adding (newBase - firstVertex) to each in its own
// 16 bits (no carry reaches the next index). For strips, an instance written
// at a base above 0 (every mesh of a batch but the first) starts with two joining indices (the index
// before destination, then its own first index rebased), and an odd count ends by repeating its last
// index, so the next strip starts facing the same way. Returns the indices written.
uint32_t CopyIndicesWithBaseVertex(uint16_t* destination, const uint16_t* source, uint32_t sourceOffset,
                                   uint32_t count, uint32_t firstVertex, uint32_t newBase, bool isStrip);

// Writes vertexCount vertices starting at firstVertex of vertexData into destination, one after the
// other in the layout the flags give (GetBatchVertexSize apart): positions transformed as points,
// normals and tangents as directions, the block copied. Returns vertexCount.
uint32_t TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* vertexData,
                                uint32_t firstVertex, uint32_t vertexCount, uint64_t sourceLayout, uint32_t flags);

// The strided vector kernels, which live in a library above this one and are installed at start-up: by
// channel set (positions; with normals; with normals and tangents), then by 32-bit words copied behind
// the channels (0 to 5). Layouts they fit (no fills, skips or renormalisation; a block of whole words
// at the positions' stride) go to them once installed; everything else, and everything before, to the
// loops here, which do the same arithmetic. Install before any job transforms vertices.
using BatchStridedKernel = void (*)(const void* source, const void* sourceEnd, const void* copySource,
                                    const Matrix4x4f* matrix, void* destination, uint64_t stride);
struct BatchStridedKernels
{
    BatchStridedKernel kernels[3][6];
};
// Null goes back to the loops.
void SetBatchStridedKernels(const BatchStridedKernels* kernels);

// The strided transform TransformBatchVertices runs: positions (with the normal and tangent after
// them as the flags say) read positionStride apart, the block of blockBytes read blockStride apart
// from blockSource (none when blockBytes is 0), missing channels filled.
void TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                              const uint8_t* positionSource, uint32_t positionStride, const uint8_t* blockSource,
                              uint32_t blockStride, uint32_t blockBytes, uint32_t flags);
