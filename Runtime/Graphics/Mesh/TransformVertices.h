#pragma once
// The vertex pre-transform of batched drawing: one object's vertices transformed into world space and
// written interleaved into a batch's vertex chunk. Layouts the vector kernels fit (sprites; positions
// with copied words) go to them; every other layout to one of eight loops of the same arithmetic, so
// both forms write the same bytes. Pure function over caller memory: any thread.
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

// Bits of the flag word's low 32 bits; the high 32 bits are the packed colour.
namespace TransformVerticesFlags
{
constexpr uint32_t kOutputNormal = 0x1;              // the normal, by the normal matrix
constexpr uint32_t kOutputTangent = 0x2;             // the tangent: xyz by the matrix's 3x3, w copied
constexpr uint32_t kSourceNormalBeforeTangent = 0x4; // the source's tangent is at byte 24
constexpr uint32_t kConstantNormal = 0x8;            // plus or minus column 2 of the normal matrix
constexpr uint32_t kOutputColor = 0x10;              // the colour word
constexpr uint32_t kZeroPadding = 0x20;              // 8 zero bytes behind everything
constexpr uint32_t kConstantTangent = 0x40;          // column 0 of the position matrix, w plus or minus 1
constexpr uint32_t kInverseTransposeNormals = 0x80;  // the normal matrix is the 3x3's inverse transpose
constexpr uint32_t kSpriteSource = 0x100;            // 20-byte sprite source; constant normal and tangent w negated
constexpr uint32_t kMirrorX = 0x200;                 // positions by the matrix times scale (-1, 1, 1)
constexpr uint32_t kMirrorY = 0x400;                 // positions by the matrix times scale (1, -1, 1)
} // namespace TransformVerticesFlags

constexpr uint64_t MakeTransformVerticesFlags(uint32_t flags, uint32_t color)
{
    return (static_cast<uint64_t>(color) << 32) | flags;
}

// What writes a layout.
enum class TransformVerticesRoutine
{
    SpriteXYZ,
    SpriteXYZN,
    SpriteXYZNT,
    Strided, // positions and copied words (TransformVerticesChoice::copiedWords of them)
    Loop,    // one of the eight loops
};
struct TransformVerticesChoice
{
    TransformVerticesRoutine routine = TransformVerticesRoutine::Loop;
    int32_t copiedWords = 0;
};

// The routine TransformVertices takes for the layout. Absent extra data (null) with an extra byte
// count writes zero words in their place (a sprite source's own uv for sprites), so that layout takes a
// loop unless a sprite kernel fits.
TransformVerticesChoice ChooseTransformVerticesRoutine(uint32_t sourceStride, const void* extraSource,
                                                       uint32_t extraStride, uint32_t extraBytes, uint64_t flags);

// Bytes one output vertex takes.
uint32_t GetTransformVerticesOutputSize(uint32_t extraBytes, uint64_t flags);

// Writes vertexCount output vertices (none for 0). Source vertex: position (3 floats); a normal at byte
// 12 when present; the tangent at byte 24 after a normal, else at byte 12; a sprite source vertex is
// 20 bytes, position then uv. Output vertex, in order: position; the normal (transformed or constant);
// the tangent (transformed or constant); the colour word; the extra words (extra bytes / 4 of them,
// read from the extra source at its stride); 8 zero bytes.
void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source,
                       uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraStride, uint32_t extraBytes,
                       uint64_t flags);

