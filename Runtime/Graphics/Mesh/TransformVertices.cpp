/*
 * Transforms an object's vertices into interleaved batch output, through a vector kernel or a
 * scalar loop. TransformVertices asks ChooseTransformVerticesRoutine which one fits; a kernel call
 * finishes the work, while for other layouts the matrices and constants are gathered in a Setup
 * and passed to an instance of Loop picked from a table. GetTransformVerticesOutputSize counts the
 * bytes of the same output vertex, so it and Loop's writes must change together. Nothing is kept
 * between calls.
 */
#include "Runtime/Graphics/Mesh/TransformVertices.h"

#include "Runtime/Graphics/Mesh/VertexKernels.h"

#include <cstring>

namespace TransformVerticesCpp
{
using namespace TransformVerticesFlags;
// Any of these bits selects a Loop instance with Optional set. An output tested under Optional
// needs its bit here, or a layout using it alone would run an instance without the test.
constexpr uint32_t kOptionalOutputs = kConstantNormal | kOutputColor | kZeroPadding | kConstantTangent;
constexpr uint32_t kSpriteStride = 20;
// Five whole words at most: 23 / 4 is 5 and the three odd bytes are dropped.
constexpr uint32_t kMaxStridedExtraBytes = 23;
constexpr uint32_t kPaddingBytes = 8;
constexpr uint32_t kSpriteUvOffset = 12;

// A 3x3 as three columns.
struct Basis
{
    // Column first, then row, the order m_Data has.
    float c[3][3];
};

// Leaves out the translation and the bottom row. Storage is column-major: column 2, row 1 comes
// from index 4 * 2 + 1 = 9.
Basis UpperBasis(const Matrix4x4f& m)
{
    Basis b;
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t r = 0; r < 3; ++r)
            b.c[j][r] = m.m_Data[4 * j + r];
    return b;
}

void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The inverse transpose: each column the cross product of the other two over the determinant. A
// singular basis keeps its own columns, so no normal turns into infinities.
Basis InverseTranspose(const Basis& b)
{
    Basis out;
    Cross(b.c[1], b.c[2], out.c[0]);
    Cross(b.c[2], b.c[0], out.c[1]);
    Cross(b.c[0], b.c[1], out.c[2]);
    // Column 0 dotted with the cross product of the other two, already at hand in out.c[0]. For a
    // scale of (2, 1, 1) that product is (1, 0, 0) and the determinant 2, so column 0 becomes
    // (0.5, 0, 0) while the other two stay unit length.
    const float determinant = b.c[0][0] * out.c[0][0] + b.c[0][1] * out.c[0][1] + b.c[0][2] * out.c[0][2];
    if (determinant == 0.0f)
        return b;
    for (auto& column : out.c)
        for (float& v : column)
            v = v / determinant;
    return out;
}

// What every loop needs, prepared once.
struct Setup
{
    Matrix4x4f position; // mirrored
    Basis normal;
    Basis tangent; // unmirrored
    float constantNormal[3];
    float constantTangent[4];
    uint32_t color;
    const uint8_t* source;
    uint32_t stride;
    const uint8_t* extra;
    uint32_t extraStride;
    uint32_t extraWords;
    uint32_t tangentOffset;
};

// Takes w as 1, so column 3 adds the translation. The bottom row is not read and nothing is
// divided by w: the matrix has to be affine.
inline void Point(const Matrix4x4f& m, const uint8_t* source, uint8_t* out)
{
    float p[3];
    // Copied through memcpy because the byte address need not be aligned for a float.
    std::memcpy(p, source, 12);
    const float* d = m.m_Data;
    float r[3];
    for (int32_t i = 0; i < 3; ++i)
        r[i] = d[i] * p[0] + d[4 + i] * p[1] + d[8 + i] * p[2] + d[12 + i];
    std::memcpy(out, r, 12);
}

// No translation and no renormalising: the length of the result follows the matrix's scale.
inline void Direction(const Basis& b, const uint8_t* source, uint8_t* out)
{
    float v[3];
    std::memcpy(v, source, 12);
    float r[3];
    for (int32_t i = 0; i < 3; ++i)
        r[i] = b.c[0][i] * v[0] + b.c[1][i] * v[1] + b.c[2][i] * v[2];
    std::memcpy(out, r, 12);
}

// Normal and Tangent are fixed at compile time; the rarer outputs are tested per vertex, and only
// in the Optional instances. The write pointer moves by exactly what was written, so output
// vertices lie back to back. A transformed normal or tangent takes precedence over the constant
// one, and never are both written.
template <bool Normal, bool Tangent, bool Optional>
void Loop(const Setup& s, uint32_t count, uint8_t* write, uint32_t flags)
{
    const uint8_t* read = s.source;
    const uint8_t* extra = s.extra;
    for (uint32_t v = 0; v < count; ++v)
    {
        Point(s.position, read, write);
        write += 12;
        if constexpr (Normal)
        {
            Direction(s.normal, read + 12, write);
            write += 12;
        }
        else if constexpr (Optional)
            if ((flags & kConstantNormal) != 0)
            {
                std::memcpy(write, s.constantNormal, 12);
                write += 12;
            }
        if constexpr (Tangent)
        {
            Direction(s.tangent, read + s.tangentOffset, write);
            std::memcpy(write + 12, read + s.tangentOffset + 12, 4);
            write += 16;
        }
        else if constexpr (Optional)
            if ((flags & kConstantTangent) != 0)
            {
                std::memcpy(write, s.constantTangent, 16);
                write += 16;
            }
        if constexpr (Optional)
            if ((flags & kOutputColor) != 0)
            {
                std::memcpy(write, &s.color, 4);
                write += 4;
            }
        // Tested in every instance, since extra words do not count as an optional output. The
        // extra data advances by its own stride, independent of the source's.
        if (s.extraWords != 0)
        {
            if (extra != nullptr)
            {
                std::memcpy(write, extra, s.extraWords * 4);
                extra += s.extraStride;
            }
            else
                std::memset(write, 0, s.extraWords * 4);
            write += s.extraWords * 4;
        }
        if constexpr (Optional)
            if ((flags & kZeroPadding) != 0)
            {
                std::memset(write, 0, kPaddingBytes);
                write += kPaddingBytes;
            }
        read += s.stride;
    }
}

Matrix4x4f Mirrored(const Matrix4x4f& matrix, uint32_t flags)
{
    Matrix4x4f m = matrix;
    // Negating column 0 or 1 equals negating x or y of the source position before the transform.
    // Column 3 is untouched, so the mirroring happens about the object's own origin.
    for (int32_t axis = 0; axis < 2; ++axis)
        if ((flags & (axis == 0 ? kMirrorX : kMirrorY)) != 0)
            for (int32_t r = 0; r < 4; ++r)
                m.m_Data[4 * axis + r] = -m.m_Data[4 * axis + r];
    return m;
}
} // namespace TransformVerticesCpp

TransformVerticesChoice ChooseTransformVerticesRoutine(uint32_t sourceStride, const void* extraSource,
                                                       uint32_t extraStride, uint32_t extraBytes, uint64_t flagWord)
{
    using namespace TransformVerticesCpp;
    const uint32_t flags = static_cast<uint32_t>(flagWord);
    // The strided kernels receive a single stride for source and extra data, so the two must
    // agree.
    const bool extraFits = extraSource == nullptr || extraStride == sourceStride;
    // The sprite kernels write neither padding nor an inverse-transposed normal, so those layouts take a loop.
    const bool sprite = (flags & kSpriteSource) != 0 && (flags & (kOutputNormal | kOutputTangent)) == 0 &&
                        sourceStride == kSpriteStride && extraBytes >= 8 && extraBytes <= 11 &&
                        (flags & kOutputColor) != 0 &&
                        !((flags & kConstantTangent) != 0 && (flags & kConstantNormal) == 0) && extraFits &&
                        (flags & (kZeroPadding | kInverseTransposeNormals)) == 0;
    if (sprite)
    {
        // The sprite test has already turned away a constant tangent without a constant normal, so
        // this bit implies both.
        if ((flags & kConstantTangent) != 0)
            return {TransformVerticesRoutine::SpriteXYZNT, 0};
        if ((flags & kConstantNormal) != 0)
            return {TransformVerticesRoutine::SpriteXYZN, 0};
        return {TransformVerticesRoutine::SpriteXYZ, 0};
    }
    const int32_t words = static_cast<int32_t>(extraBytes / 4);
    // Any flag at all, even a mirror bit, rules this out, because the strided kernels are given no
    // flags. Missing extra data passes only with no words to copy; otherwise Loop has to write the
    // zeros.
    if (flags == 0 && extraFits && extraBytes <= kMaxStridedExtraBytes && (extraSource != nullptr || words == 0))
        return {TransformVerticesRoutine::Strided, words};
    return {TransformVerticesRoutine::Loop, 0};
}

uint32_t GetTransformVerticesOutputSize(uint32_t extraBytes, uint64_t flagWord)
{
    using namespace TransformVerticesCpp;
    const uint32_t flags = static_cast<uint32_t>(flagWord);
    uint32_t size = 12;
    if ((flags & (kOutputNormal | kConstantNormal)) != 0)
        size += 12;
    if ((flags & (kOutputTangent | kConstantTangent)) != 0)
        size += 16;
    if ((flags & kOutputColor) != 0)
        size += 4;
    // Whole words only, as in Loop: 11 extra bytes add 8. With a normal and a colour that makes 12
    // + 12 + 4 + 8 = 36.
    if (extraBytes >= 4)
        size += extraBytes / 4 * 4;
    if ((flags & kZeroPadding) != 0)
        size += kPaddingBytes;
    return size;
}

void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source,
                       uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraStride, uint32_t extraBytes,
                       uint64_t flagWord)
{
    using namespace TransformVerticesCpp;
    if (vertexCount == 0)
        return;
    const uint32_t flags = static_cast<uint32_t>(flagWord);
    const uint32_t color = static_cast<uint32_t>(flagWord >> 32);
    const TransformVerticesChoice choice =
        ChooseTransformVerticesRoutine(sourceStride, extraSource, extraStride, extraBytes, flagWord);
    // Widened before multiplying: 2^27 vertices of 32 bytes would wrap to 0 in 32 bits.
    const uint8_t* end = source + static_cast<size_t>(vertexCount) * sourceStride;
    switch (choice.routine)
    {
    case TransformVerticesRoutine::SpriteXYZ:
    case TransformVerticesRoutine::SpriteXYZN:
    case TransformVerticesRoutine::SpriteXYZNT: {
        // The kernels get no flags, so the mirroring must already be in the matrix.
        const Matrix4x4f mirrored = Mirrored(matrix, flags);
        const TransformSpriteVerticesKernel kernel = choice.routine == TransformVerticesRoutine::SpriteXYZNT
                                                         ? &s_TransformSpriteVertices_XYZNT_NEON
                                                     : choice.routine == TransformVerticesRoutine::SpriteXYZN
                                                         ? &s_TransformSpriteVertices_XYZN_NEON
                                                         : &s_TransformSpriteVertices_XYZ_NEON;
        kernel(source, end, &mirrored, destination, color);
        return;
    }
    case TransformVerticesRoutine::Strided:
        // copiedWords is the column of the table and lies between 0 and 5, as the choice limits
        // extraBytes. The matrix goes in as it is because this routine implies no mirror bits.
        kTransformVerticesStridedKernels[static_cast<int32_t>(KernelChannels::Position)][choice.copiedWords](
            source, end, extraSource, &matrix, destination, sourceStride);
        return;
    case TransformVerticesRoutine::Loop:
        break;
    }
    // A sprite source carries its uv: with no extra data the words come from there, as the kernels take them.
    if (extraSource == nullptr && (flags & kSpriteSource) != 0)
    {
        // Set after the routine was chosen, so it changes only what Loop reads. The word count
        // still comes from extraBytes.
        extraSource = source + kSpriteUvOffset;
        extraStride = sourceStride;
    }
    Setup s;
    s.position = Mirrored(matrix, flags);
    // Both direction bases come from the unmirrored matrix, and the tangent basis must be filled
    // first because the normal basis is derived from it.
    s.tangent = UpperBasis(matrix);
    s.normal = (flags & kInverseTransposeNormals) != 0 ? InverseTranspose(s.tangent) : s.tangent;
    const float sign = (flags & kSpriteSource) != 0 ? -1.0f : 1.0f;
    for (int32_t i = 0; i < 3; ++i)
    {
        // The normal uses the unmirrored basis but the tangent the mirrored position matrix. With
        // an identity matrix a sprite gets normal (0, 0, -1) and tangent (1, 0, 0, -1); kMirrorX
        // turns the tangent's x to -1 and leaves the normal alone.
        s.constantNormal[i] = sign * s.normal.c[2][i];
        s.constantTangent[i] = s.position.m_Data[i];
    }
    s.constantTangent[3] = sign;
    s.color = color;
    s.source = source;
    s.stride = sourceStride;
    s.extra = extraSource;
    s.extraStride = extraStride;
    s.extraWords = extraBytes >= 4 ? extraBytes / 4 : 0;
    const bool normal = (flags & kOutputNormal) != 0;
    const bool tangent = (flags & kOutputTangent) != 0;
    // 12 bytes of position, plus 12 for a normal if the source has one. The flag covers a source
    // whose normal is present but not output.
    s.tangentOffset = normal || (flags & kSourceNormalBeforeTangent) != 0 ? 24 : 12;
    const bool optional = (flags & kOptionalOutputs) != 0;
    using LoopFunction = void (*)(const Setup&, uint32_t, uint8_t*, uint32_t);
    // Indexed by normal, tangent, optional, in the order of Loop's template arguments. A
    // transformed normal with a colour takes [1][0][1], which is Loop<true, false, true>.
    static constexpr LoopFunction kLoops[2][2][2] = {
        {{&Loop<false, false, false>, &Loop<false, false, true>}, {&Loop<false, true, false>, &Loop<false, true, true>}},
        {{&Loop<true, false, false>, &Loop<true, false, true>}, {&Loop<true, true, false>, &Loop<true, true, true>}},
    };
    kLoops[normal][tangent][optional](s, vertexCount, destination, flags);
}
