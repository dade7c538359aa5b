/*
 * Prepares geometry for batches: it derives the flags that say how vertices are transformed, sizes
 * the resulting vertex, rewrites 16-bit indices and hands the vertex work to a BatchTransformPlan.
 * The flags from MakeBatchTransformFlags feed both the size calculation and the transform, so the
 * same value must go to both or the written vertices will not match the computed stride. The
 * functions keep no state, and the caller provides all buffers with enough room.
 */
#include "Runtime/GfxDevice/BatchGeometry.h"

#include "Runtime/GfxDevice/BatchTransformPlan.h"

#include <cstring>

namespace BatchGeometryCpp
{
using namespace BatchTransformFlags;

struct Layout
{
    uint32_t positionStride;
    uint32_t texCoordStride;
    uint32_t texCoordBytes;
    uint32_t texCoordOffset;
};

// From the top: bits 48 to 55 position stride, 40 to 47 texture stride, 32 to 39 texture bytes,
// and the low 32 bits the offset. 0x000C08080000000C gives 12, 8, 8 and 12. The order of the
// initialisers must follow the order of Layout's fields.
Layout Unpack(uint64_t packed)
{
    return Layout{static_cast<uint32_t>((packed >> 48) & 0xFF), static_cast<uint32_t>((packed >> 40) & 0xFF),
                  static_cast<uint32_t>((packed >> 32) & 0xFF), static_cast<uint32_t>(packed & 0xFFFFFFFFu)};
}

// Bit positions in the channel masks passed to MakeBatchTransformFlags, not in the flags it
// returns.
constexpr uint32_t kNormalBit = 1u << 1;
constexpr uint32_t kTangentBit = 1u << 2;
constexpr uint32_t kColorBit = 1u << 3;
constexpr uint32_t kTexCoord0Bit = 1u << 4;
// The bytes of the filled channels: a 4-byte colour and two floats of texture coordinates.
constexpr uint32_t kColorFillBytes = 4;
constexpr uint32_t kTexCoordFillBytes = 8;
} // namespace BatchGeometryCpp

uint32_t MakeBatchTransformFlags(uint32_t missing, uint32_t passChannels, uint32_t presentChannels,
                                 uint32_t transformType)
{
    using namespace BatchGeometryCpp;
    // The pass's normal and tangent bits, 1 and 2, move down to bits 0 and 1: channels 0x6 give
    // 0x3. The shift relies on where the flag constants lie, so renumbering them breaks it
    // silently.
    uint32_t flags = (passChannels >> 1) & 0x3u;
    if ((missing & kNormalBit) != 0)
        flags |= kFillNormal;
    // Missing colour and first texture coordinate, bits 3 and 4, land in bits 4 and 5: 0x18
    // becomes 0x30.
    flags |= ((missing >> 3) & 0x3u) << 4;
    if ((missing & kTangentBit) != 0)
        flags |= kFillTangent;
    // Normals are renormalised only if the pass reads them. If it does not but the source has
    // them, they are marked to be skipped; with neither, no flag is set.
    if ((passChannels & kNormalBit) != 0)
    {
        if ((transformType & 0x2u) != 0)
            flags |= kNormalizeNormals;
    }
    else if ((presentChannels & kNormalBit) != 0)
        flags |= kSkipSourceNormal;
    return flags;
}

uint32_t GetBatchVertexSize(uint64_t sourceLayout, uint32_t flags)
{
    using namespace BatchGeometryCpp;
    // Three floats of position are always written. With a normal (12), a tangent (16), a filled
    // colour (4) and 8 copied texture bytes the vertex is 12 + 12 + 16 + 4 + 8 = 52 bytes.
    uint32_t size = 12;
    if ((flags & kOutputNormal) != 0)
        size += 12;
    if ((flags & kOutputTangent) != 0)
        size += 16;
    if ((flags & kFillColor) != 0)
        size += kColorFillBytes;
    if ((flags & kFillTexCoord0) != 0)
        size += kTexCoordFillBytes;
    return size + Unpack(sourceLayout).texCoordBytes;
}

uint32_t ExpandQuadIndices(const uint16_t* quads, uint32_t count, uint16_t* triangles)
{
    // Leftover indices are dropped: 10 give 2 quads and 12 indices. The output is half as long
    // again as the input and must not overlap it, since the first quad's six writes would run over
    // the second quad's indices.
    const uint32_t quadCount = count / 4;
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        const uint16_t* in = quads + q * 4;
        uint16_t* out = triangles + q * 6;
        // Quad 0 1 2 3 becomes 0 1 2 and 0 2 3, split along the first diagonal with the winding
        // kept.
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
    }
    return quadCount * 6;
}

uint32_t CopyIndicesWithBaseVertex(uint16_t* destination, const uint16_t* source, uint32_t sourceOffset,
                                   uint32_t count, uint32_t firstVertex, uint32_t newBase, bool isStrip)
{
    // Must come first: the strip code below reads in[0] and out[-1], which need at least one
    // index.
    if (count == 0)
        return 0;
    const uint16_t* in = source + sourceOffset;
    // A negative shift works by wrapping: from 100 to 10 the delta is 65446, and 100 + 65446 =
    // 65546 wraps to 10.
    const uint16_t delta = static_cast<uint16_t>(newBase - firstVertex);
    uint16_t* out = destination;
    // A new base above 0 is taken to mean that a strip already precedes this one, so
    // destination[-1] must be a valid index.
    if (isStrip && newBase > 0)
    {
        // The last index written before, then this strip's first: two degenerate triangles join them.
        out[0] = destination[-1];
        out[1] = static_cast<uint16_t>(in[0] + delta);
        out += 2;
    }
    // Each index wraps in its own 16 bits; the compiler packs the additions eight to a vector.
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(in[i] + delta);
    out += count;
    // Repeating the last index keeps the strip's length even, so the next strip starts at an even
    // position and keeps its winding. Five indices after an earlier strip take 2 + 5 + 1 = 8
    // places, so the destination needs room for up to count + 3.
    if (isStrip && (count & 1u) != 0)
    {
        out[0] = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - destination);
}

void TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                              const uint8_t* positionSource, uint32_t positionStride, const uint8_t* blockSource,
                              uint32_t blockStride, uint32_t blockBytes, uint32_t flags)
{
    BatchTransformPlan::ForStrides(positionStride, blockStride, blockBytes, flags)
        .TransformStrided(destination, matrix, vertexCount, positionSource, blockSource);
}

uint32_t TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* vertexData,
                                uint32_t firstVertex, uint32_t vertexCount, uint64_t sourceLayout, uint32_t flags)
{
    BatchTransformPlan::ForLayout(sourceLayout, flags).TransformMesh(destination, matrix, vertexData, firstVertex,
                                                                     vertexCount);
    // The count is handed back unchanged, whatever the transform did.
    return vertexCount;
}
