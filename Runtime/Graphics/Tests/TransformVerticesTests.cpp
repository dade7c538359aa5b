// The vertex pre-transform: for a table of flag words, strides and extra byte counts, the routine it
// picks and its output byte for byte against a plain loop written from the output layout, with nothing
// written behind the last vertex.
#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace TransformVerticesTestsCpp
{
using namespace TransformVerticesFlags;
// Its four bytes differ, so a swapped byte order would show in the output.
constexpr uint32_t kColor = 0x11223344u;
// Filler for memory that the routines must not touch.
constexpr uint8_t kGuard = 0xA5;

struct Basis
{
    // Indexed by column, then row, like the matrix data it is taken from.
    float c[3][3];
};

void Append(std::vector<uint8_t>& out, const void* bytes, size_t n)
{
    out.insert(out.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
}

// The output layout, one vertex at a time: position by the mirrored matrix; the normal by `normal`
// (transformed or its column 2, negated for sprites); the tangent by the unmirrored 3x3 (or the mirrored
// matrix's column 0 with w = +-1); colour; extra words; padding.
std::vector<uint8_t> Reference(const Matrix4x4f& matrix, const Basis& normal, uint32_t count,
                               const std::vector<uint8_t>& source, uint32_t stride, const uint8_t* extra,
                               uint32_t extraStride, uint32_t extraBytes, uint32_t flags)
{
    // Mirroring negates a matrix column, which gives the same result as negating that source
    // coordinate: under an identity matrix, x = 2 comes out as -2. The translation in elements 12
    // to 14 keeps its sign. The copy is needed because tangents from the source use the unmirrored
    // matrix.
    Matrix4x4f p = matrix;
    for (int r = 0; r < 4; ++r)
    {
        if ((flags & kMirrorX) != 0)
            p.m_Data[r] = -p.m_Data[r];
        if ((flags & kMirrorY) != 0)
            p.m_Data[4 + r] = -p.m_Data[4 + r];
    }
    const float* m = matrix.m_Data;
    const float sign = (flags & kSpriteSource) != 0 ? -1.0f : 1.0f;
    // A sprite vertex carries its uv right behind the 12 position bytes. A sprite without an extra
    // pointer therefore still outputs its own uv, where other sources get zeros.
    if (extra == nullptr && (flags & kSpriteSource) != 0)
    {
        extra = source.data() + 12; // a sprite's own uv
        extraStride = stride;
    }
    std::vector<uint8_t> out;
    for (uint32_t v = 0; v < count; ++v)
    {
        const uint8_t* s = source.data() + static_cast<size_t>(v) * stride;
        // Ten floats are the most a source vertex can supply here: position 3, normal 3, tangent
        // 4. A shorter vertex leaves the tail unset, and the flags of a case must not ask for
        // channels its stride lacks.
        float in[10];
        std::memcpy(in, s, std::min<size_t>(stride, 40));
        // The result is compared bit for bit with the real routines, so the order of the products
        // and additions matters: floating-point sums taken in another order may round differently.
        float position[3];
        for (int i = 0; i < 3; ++i)
            position[i] = p.m_Data[i] * in[0] + p.m_Data[4 + i] * in[1] + p.m_Data[8 + i] * in[2] + p.m_Data[12 + i];
        Append(out, position, 12);
        // A transformed normal wins over the constant one if both flags are set, and the tangent
        // below follows the same rule.
        if ((flags & kOutputNormal) != 0)
        {
            float n[3];
            for (int i = 0; i < 3; ++i)
                n[i] = normal.c[0][i] * in[3] + normal.c[1][i] * in[4] + normal.c[2][i] * in[5];
            Append(out, n, 12);
        }
        else if ((flags & kConstantNormal) != 0)
        {
            const float n[3] = {sign * normal.c[2][0], sign * normal.c[2][1], sign * normal.c[2][2]};
            Append(out, n, 12);
        }
        if ((flags & kOutputTangent) != 0)
        {
            // The tangent starts at float 6 when a normal lies in front of it, otherwise at float
            // 3. The second flag covers a source normal that is skipped and not written out.
            const int at = (flags & (kOutputNormal | kSourceNormalBeforeTangent)) != 0 ? 6 : 3;
            float t[4];
            for (int i = 0; i < 3; ++i)
                t[i] = m[i] * in[at] + m[4 + i] * in[at + 1] + m[8 + i] * in[at + 2];
            // The handedness is copied as it is; neither the matrix nor the mirroring changes it.
            t[3] = in[at + 3];
            Append(out, t, 16);
        }
        else if ((flags & kConstantTangent) != 0)
        {
            // Unlike a tangent from the source, this one uses the mirrored matrix, so mirroring in
            // x turns it round.
            const float t[4] = {p.m_Data[0], p.m_Data[1], p.m_Data[2], sign};
            Append(out, t, 16);
        }
        if ((flags & kOutputColor) != 0)
            Append(out, &kColor, 4);
        // Extra data is copied in whole 4-byte words: 10 bytes give two words and 2 bytes give
        // none.
        const uint32_t words = extraBytes >= 4 ? extraBytes / 4 : 0;
        if (extra != nullptr)
            Append(out, extra + static_cast<size_t>(v) * extraStride, words * 4);
        else
            out.resize(out.size() + words * 4, 0);
        // The padding is eight zero bytes at the end of each vertex.
        if ((flags & kZeroPadding) != 0)
            out.resize(out.size() + 8, 0);
    }
    return out;
}
} // namespace TransformVerticesTestsCpp
using namespace TransformVerticesTestsCpp;

// Every row of the table is checked for three things: the routine chosen, the output bytes, and
// the guard bytes behind them. A change to the selection rules that still gives the right bytes
// therefore fails too.
TEST(TransformVertices, EachLayoutTakesItsRoutineAndWritesTheLoopsBytes)
{
    enum class Extra
    {
        None,
        BehindChannels, // inside the source vertex, at its stride
        OwnStride,      // a separate array at a stride of its own
    };
    using R = TransformVerticesRoutine;
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint32_t stride;
        uint32_t extraBytes;
        Extra extra;
        R routine;
        // Nonzero just for the strided routine, where it is the number of whole extra words: 20
        // bytes give 5.
        int32_t copiedWords;
        bool inverseTransposeMatrix;
    };
    // The strided routine needs plain positions and extra words at the source stride; 24 extra
    // bytes, a missing pointer or a separate stride fall back to the loop. The sprite routines
    // need a stride of 20, colour and no padding, and a constant tangent counts only together with
    // the constant normal. An extra count of 10 still qualifies, being two words.
    const Case cases[] = {
        {"positions with 8 extra bytes", 0, 20, 8, Extra::BehindChannels, R::Strided, 2, false},
        {"positions only", 0, 12, 0, Extra::None, R::Strided, 0, false},
        {"positions with 20 extra bytes", 0, 32, 20, Extra::BehindChannels, R::Strided, 5, false},
        {"an extra byte count of 2", 0, 16, 2, Extra::BehindChannels, R::Strided, 0, false},
        {"extra words of their own stride", 0, 16, 4, Extra::OwnStride, R::Loop, 0, false},
        {"24 extra bytes", 0, 36, 24, Extra::BehindChannels, R::Loop, 0, false},
        {"no extra data for 8 extra bytes", 0, 12, 8, Extra::None, R::Loop, 0, false},
        {"normals", kOutputNormal, 32, 8, Extra::BehindChannels, R::Loop, 0, false},
        {"normals, inverse transposed", kOutputNormal | kInverseTransposeNormals, 24, 0, Extra::None, R::Loop, 0, true},
        {"tangents after a normal", kOutputTangent | kSourceNormalBeforeTangent, 40, 0, Extra::None, R::Loop, 0, false},
        {"tangents alone", kOutputTangent, 28, 4, Extra::BehindChannels, R::Loop, 0, false},
        {"normals and tangents", kOutputNormal | kOutputTangent, 48, 8, Extra::BehindChannels, R::Loop, 0, false},
        {"constants, colour and padding", kConstantNormal | kConstantTangent | kOutputColor | kZeroPadding, 20, 8,
         Extra::BehindChannels, R::Loop, 0, false},
        {"normal with a constant tangent", kOutputNormal | kConstantTangent | kOutputColor, 24, 0, Extra::None, R::Loop,
         0, false},
        {"tangent with a constant normal", kOutputTangent | kConstantNormal | kZeroPadding, 28, 0, Extra::None, R::Loop,
         0, false},
        {"mirrored x, normals unmirrored", kOutputNormal | kMirrorX, 24, 0, Extra::None, R::Loop, 0, false},
        {"mirrored y", kMirrorY | kOutputColor, 12, 0, Extra::None, R::Loop, 0, false},
        {"sprite batch", kSpriteSource | kOutputColor | kConstantNormal, 20, 8, Extra::BehindChannels, R::SpriteXYZN, 0,
         false},
        {"sprite without normal", kSpriteSource | kOutputColor, 20, 8, Extra::None, R::SpriteXYZ, 0, false},
        {"sprite with tangent", kSpriteSource | kOutputColor | kConstantNormal | kConstantTangent, 20, 10,
         Extra::BehindChannels, R::SpriteXYZNT, 0, false},
        {"sprite mirrored in x", kSpriteSource | kOutputColor | kConstantNormal | kConstantTangent | kMirrorX, 20, 8,
         Extra::BehindChannels, R::SpriteXYZNT, 0, false},
        {"sprite tangent without normal", kSpriteSource | kOutputColor | kConstantTangent, 20, 8,
         Extra::BehindChannels, R::Loop, 0, false},
        {"sprite without colour", kSpriteSource | kConstantNormal, 20, 8, Extra::BehindChannels, R::Loop, 0, false},
        {"sprite with padding", kSpriteSource | kOutputColor | kConstantNormal | kZeroPadding, 20, 8,
         Extra::BehindChannels, R::Loop, 0, false},
        {"sprite of another stride", kSpriteSource | kOutputColor | kConstantNormal, 24, 8, Extra::BehindChannels,
         R::Loop, 0, false},
    };
    // A fixed seed gives the same inputs on each run. Both counts and all rows draw from one
    // engine, so adding a row changes the values of the rows after it.
    std::mt19937 engine(2024);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (const Case& c : cases)
        for (uint32_t count : {1u, 9u})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << count << " vertices");
            Matrix4x4f matrix;
            Basis normal;
            if (c.inverseTransposeMatrix)
            {
                // Powers of two: the inverse transpose is exact.
                matrix.SetScale(Vector3f(2, 4, 0.5f));
                // A translation is added to show that it does not leak into the normals.
                matrix.m_Data[12] = 1;
                // For a pure scale the inverse transpose holds the reciprocals: 2, 4 and 0.5
                // become 0.5, 0.25 and 2.
                normal = Basis{{{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 2}}};
            }
            else
            {
                for (float& v : matrix.m_Data)
                    v = value(engine);
                // Without the inverse transpose, normals use the matrix's upper 3 x 3 as it is,
                // with no mirroring applied.
                for (int j = 0; j < 3; ++j)
                    for (int r = 0; r < 3; ++r)
                        normal.c[j][r] = matrix.m_Data[4 * j + r];
            }
            std::vector<uint8_t> source(static_cast<size_t>(count) * c.stride);
            // The source is filled with floats and not raw random bytes, which could form NaNs and
            // infinities.
            for (size_t i = 0; i + 4 <= source.size(); i += 4)
            {
                const float f = value(engine);
                std::memcpy(source.data() + i, &f, 4);
            }
            if ((c.flags & kOutputTangent) != 0)
            {
                const float mirrored = -1.0f; // tangent w of the first vertex
                // Tangent w is the fourth float of the tangent: byte 24 + 12 = 36 behind a normal,
                // 12 + 12 = 24 directly behind the position.
                const size_t at = (c.flags & (kOutputNormal | kSourceNormalBeforeTangent)) != 0 ? 36 : 24;
                std::memcpy(source.data() + at, &mirrored, 4);
            }
            std::vector<uint8_t> own(static_cast<size_t>(count) * 12 + 4);
            for (uint8_t& b : own)
                b = static_cast<uint8_t>(engine());
            // The extra words sit at the end of the source vertex. For stride 20 and 10 bytes the
            // rounding down gives offset 12, the sprite's uv. For stride 16 and 2 bytes the offset
            // is 16, and no word is read there.
            const uint8_t* extra = c.extra == Extra::None             ? nullptr
                                   : c.extra == Extra::BehindChannels ? source.data() + (c.stride - c.extraBytes / 4 * 4)
                                                                      : own.data();
            const uint32_t extraStride = c.extra == Extra::OwnStride ? 12 : c.stride;
            // The colour travels in the same 64-bit value as the flag word.
            const uint64_t flags = MakeTransformVerticesFlags(c.flags, kColor);

            const TransformVerticesChoice choice =
                ChooseTransformVerticesRoutine(c.stride, extra, extraStride, c.extraBytes, flags);
            EXPECT_EQ(choice.routine, c.routine);
            EXPECT_EQ(choice.copiedWords, c.copiedWords);

            const std::vector<uint8_t> expected =
                Reference(matrix, normal, count, source, c.stride, extra, extraStride, c.extraBytes, c.flags);
            // Checks the size function against the bytes the loop really appended, before that
            // length is used to split the output buffer.
            ASSERT_EQ(expected.size(), static_cast<size_t>(count) * GetTransformVerticesOutputSize(c.extraBytes, flags));
            // The 64 guard bytes catch a routine whose wide stores run past the last vertex.
            std::vector<uint8_t> out(expected.size() + 64, kGuard);
            TransformVertices(out.data(), matrix, count, source.data(), c.stride, extra, extraStride, c.extraBytes,
                              flags);
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<ptrdiff_t>(expected.size())),
                      expected);
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<ptrdiff_t>(expected.size()), out.end()),
                      std::vector<uint8_t>(64, kGuard))
                << "nothing behind the last vertex";
        }
}

TEST(TransformVertices, MirroredXNegatesTheSourceXAndTheSpriteTangent)
{
    Matrix4x4f identity;
    const float sprite[5] = {2, 3, 4, 0.5f, 0.25f};
    // Thirteen floats: position 3, normal 3, tangent 4, colour 1 and uv 2. The colour takes slot
    // 10 as raw bits and is not compared as a float.
    float out[13];
    TransformVertices(reinterpret_cast<uint8_t*>(out), identity, 1, reinterpret_cast<const uint8_t*>(sprite), 20,
                      reinterpret_cast<const uint8_t*>(sprite + 3), 20, 8,
                      MakeTransformVerticesFlags(kSpriteSource | kOutputColor | kConstantNormal | kConstantTangent | kMirrorX,
                                                 kColor));
    EXPECT_EQ(Vector3f(out[0], out[1], out[2]), Vector3f(-2, 3, 4));
    // The constant normal is the negated column 2 of the matrix, and mirroring in x leaves it
    // alone.
    EXPECT_EQ(Vector3f(out[3], out[4], out[5]), Vector3f(0, 0, -1));
    EXPECT_EQ(out[6], -1.0f) << "tangent x";
    EXPECT_EQ(out[9], -1.0f) << "tangent w of a sprite";
    EXPECT_EQ(out[11], 0.5f);
    EXPECT_EQ(out[12], 0.25f);

    // The normal points along x, the mirrored axis, so a normal that was mirrored by mistake would
    // come out as -1.
    const float withNormal[6] = {2, 3, 4, 1, 0, 0};
    float lit[6];
    TransformVertices(reinterpret_cast<uint8_t*>(lit), identity, 1, reinterpret_cast<const uint8_t*>(withNormal), 24,
                      nullptr, 0, 0, MakeTransformVerticesFlags(kOutputNormal | kMirrorX, 0));
    EXPECT_EQ(lit[0], -2.0f);
    EXPECT_EQ(lit[3], 1.0f) << "normals are not mirrored";
}

TEST(TransformVertices, NoVerticesWriteNothing)
{
    uint8_t out[4] = {kGuard, kGuard, kGuard, kGuard};
    const float position[3] = {1, 2, 3};
    // The source and output pointers are valid, so a count of zero is the one thing that may
    // prevent a write.
    TransformVertices(out, Matrix4x4f(), 0, reinterpret_cast<const uint8_t*>(position), 12, nullptr, 0, 0, 0);
    EXPECT_EQ(out[0], kGuard);
}

TEST(TransformVertices, TheDevicesBatchTransformWritesTheSameBytesThroughTheInstalledKernels)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        // Floats in front of the extra block: 3 for a position, 6 with a normal, 10 with a tangent
        // as well.
        uint32_t channelFloats;
        uint32_t blockBytes;
    };
    const Case cases[] = {
        {"positions", 0, 3, 0},
        {"positions with uv", 0, 3, 8},
        {"normals with 20 bytes", BatchTransformFlags::kOutputNormal, 6, 20},
        {"normals and tangents", BatchTransformFlags::kOutputNormal | BatchTransformFlags::kOutputTangent, 10, 4},
        {"a block of 6 bytes (the loops)", BatchTransformFlags::kOutputNormal, 6, 6},
    };
    std::mt19937 engine(41);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Matrix4x4f matrix;
    for (float& v : matrix.m_Data)
        v = value(engine);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t count = 7;
        // The 24 bytes behind the channels have room for the largest block in the table, 20 bytes,
        // and keep the stride a multiple of 4.
        const uint32_t stride = c.channelFloats * 4 + 24;
        std::vector<float> source(count * stride / 4);
        for (float& v : source)
            v = value(engine);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
        // The block counts with its exact bytes here: six channel floats and 6 bytes make 30 per
        // vertex, 210 for seven.
        const size_t outBytes = count * (c.channelFloats * 4 + c.blockBytes);
        std::vector<uint8_t> kernels(outBytes + 16, kGuard), loops(outBytes + 16, kGuard);
        // This first run uses the kernels already installed, so it depends on the previous round
        // having put them back.
        TransformVerticesStrided(kernels.data(), matrix, count, bytes, stride, bytes + c.channelFloats * 4, stride,
                                 c.blockBytes, c.flags);
        // With no kernels set, the same call falls back to the plain loops, whose output is the
        // yardstick for the first run.
        SetBatchStridedKernels(nullptr);
        TransformVerticesStrided(loops.data(), matrix, count, bytes, stride, bytes + c.channelFloats * 4, stride,
                                 c.blockBytes, c.flags);
        Mesh::InitializeClass(); // installs the kernels again
        // Compares the buffers including their 16 guard bytes, so a kernel that writes too far
        // differs from the loops as well.
        EXPECT_EQ(kernels, loops);
    }
}
