// The exported skinning, strided, sprite and matrix kernels against a plain scalar loop of the same
// arithmetic over seeded random inputs: results equal, exactly count vertices written (the bytes behind
// untouched), the influence and source arrays never read past (their exact sizes, under the sanitizer).
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace VertexKernelsTestsCpp
{
// Fills the whole destination before a kernel runs, payload included. A float the kernel skips
// therefore stays 0xCDCDCDCD and fails the comparison with the expected values.
constexpr uint8_t kGuard = 0xCD;
constexpr size_t kGuardBytes = 64;

// The plain loops: point and direction by a column-major matrix, left to right as the kernels add.
void ReferencePoint(const float* m, const float* p, float* out)
{
    // Each row r takes one element from each column, so the stride between terms is four: r = 1
    // reads m[1], m[5], m[9] and the translation m[13]. The sum runs left to right because float
    // addition is not associative and the results are compared bit for bit.
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}
void ReferenceDirection(const float* m, const float* d, float* out)
{
    // The same rows without m[12 + r], so a translation leaves normals and tangents alone. The
    // matrix is used as it is, with no inverse transpose and no normalisation.
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
}
// The float count selects the layout: 3 is a position, 6 adds a normal at offset 3, 10 adds a
// tangent at offset 6 whose fourth component sits at 9. Source and output use the same offsets.
void ReferenceVertex(const float* m, int floats, const float* source, float* out)
{
    ReferencePoint(m, source, out);
    if (floats >= 6)
        ReferenceDirection(m, source + 3, out + 3);
    if (floats == 10)
    {
        ReferenceDirection(m, source + 6, out + 6);
        // The tangent's w is a sign, not a coordinate, so it is copied and the matrix never
        // touches it.
        out[9] = source[9];
    }
}
void ReferenceProduct(const float* l, const float* r, float* out)
{
    // Collects the product in a temporary so that out may be l or r. The test with a base matrix
    // relies on this when it multiplies into its own left operand.
    float t[16];
    // Column j of the product is l applied to column j of r. For j = 1 and i = 2, t[6] = l[2] *
    // r[4] + l[6] * r[5] + l[10] * r[6] + l[14] * r[7].
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            t[4 * j + i] = l[i] * r[4 * j] + l[4 + i] * r[4 * j + 1] + l[8 + i] * r[4 * j + 2] + l[12 + i] * r[4 * j + 3];
    std::memcpy(out, t, sizeof(t));
}

// Source of repeatable inputs: one seeded engine advances with each draw, so the order of the
// calls in a test decides which values it gets. Adding or moving a draw changes the data that
// follows it.
class Random
{
public:
    explicit Random(uint32_t seed) : m_Engine(seed) {}
    // The upper bound is exclusive. The standard does not fix how a distribution maps engine
    // output to floats, so tests derive their expected values from the drawn inputs and not from
    // stored results.
    float Float(float lo = -4.0f, float hi = 4.0f) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    // The distribution includes both ends, hence count - 1. The count must be at least 1, as 0
    // would wrap to the largest uint32_t.
    uint32_t Index(uint32_t count) { return std::uniform_int_distribution<uint32_t>(0, count - 1)(m_Engine); }
    std::vector<float> Floats(size_t n)
    {
        std::vector<float> values(n);
        for (float& v : values)
            v = Float();
        return values;
    }
    Matrix4x4f Matrix()
    {
        Matrix4x4f m;
        for (float& v : m.m_Data)
            v = Float();
        return m;
    }

private:
    std::mt19937 m_Engine;
};

// A destination of `bytes` bytes with guard bytes behind it.
struct Destination
{
    // Size is declared before memory and so is initialised first. For 37 vertices of 10 floats the
    // payload is 1480 bytes and the allocation 1544.
    explicit Destination(size_t bytes) : size(bytes), memory(bytes + kGuardBytes, kGuard) {}
    float* Floats() { return reinterpret_cast<float*>(memory.data()); }
    uint8_t* Bytes() { return memory.data(); }
    // Checks the bytes from size to the end, so it detects writes behind the payload but none in
    // front of it. A stray write of the guard value itself would go unnoticed.
    bool GuardIntact() const
    {
        for (size_t i = size; i < memory.size(); ++i)
            if (memory[i] != kGuard)
                return false;
        return true;
    }
    size_t size;
    std::vector<uint8_t> memory;
};

// Compares bits, not float values: -0 and +0 differ here, and a last-bit rounding difference is a
// failure. That is why the reference loops must keep the kernels' order of operations.
bool SameBytes(const void* a, const void* b, size_t n)
{
    return std::memcmp(a, b, n) == 0;
}

// One kernel with the shape of its data. Bones and floats size the buffers and the influence
// records, so a wrong entry would have the kernel read or write past them.
struct SkinCase
{
    const char* name;
    SkinVerticesKernel kernel;
    // Influences per vertex: 1, 2 or 4.
    int bones;
    // Floats per vertex in both source and output: 3, 6 or 10, as ReferenceVertex expects.
    int floats;
};
const SkinCase kSkinCases[] = {
    {"1 bone, positions", &s_SkinVertices_NoNormals_NEON, 1, 3},
    {"1 bone, normals", &s_SkinVertices_NEON, 1, 6},
    {"1 bone, tangents", &s_SkinVertices_Tangents_NEON, 1, 10},
    {"2 bones, positions", &s_SkinVertices2Bones_NoNormals_NEON, 2, 3},
    {"2 bones, normals", &s_SkinVertices2Bones_NEON, 2, 6},
    {"2 bones, tangents", &s_SkinVertices2Bones_Tangents_NEON, 2, 10},
    {"4 bones, positions", &s_SkinVertices4Bones_NoNormals_NEON, 4, 3},
    {"4 bones, normals", &s_SkinVertices4Bones_NEON, 4, 6},
    {"4 bones, tangents", &s_SkinVertices4Bones_Tangents_NEON, 4, 10},
};

// Influence records of the kernel's form, exactly one per vertex.
std::vector<uint8_t> Influences(int bones, const std::vector<uint32_t>& index, const std::vector<float>& weight)
{
    // Index and weight hold bones entries per vertex in vertex order, so influence k of vertex v
    // is at v * bones + k in both.
    const size_t n = index.size() / static_cast<size_t>(bones);
    std::vector<uint8_t> records;
    for (size_t v = 0; v < n; ++v)
    {
        // The weights of a vertex come first, then its indices, four bytes each. A record is 16
        // bytes for two bones and 32 for four; with one bone the weight is left out and the record
        // is the bare 4-byte index.
        if (bones > 1)
            for (int k = 0; k < bones; ++k)
                records.insert(records.end(), reinterpret_cast<const uint8_t*>(&weight[v * bones + k]),
                               reinterpret_cast<const uint8_t*>(&weight[v * bones + k]) + 4);
        for (int k = 0; k < bones; ++k)
            records.insert(records.end(), reinterpret_cast<const uint8_t*>(&index[v * bones + k]),
                           reinterpret_cast<const uint8_t*>(&index[v * bones + k]) + 4);
    }
    return records;
}
} // namespace VertexKernelsTestsCpp
using namespace VertexKernelsTestsCpp;

TEST(VertexKernels, SkinningMatchesTheScalarBlendAndTransformWhenInputsAreRandom)
{
    // Runs each kernel on a lone vertex, a pair and an odd longer run, so that first, last and
    // leftover vertices are all exercised.
    for (const SkinCase& c : kSkinCases)
        for (size_t count : {size_t{1}, size_t{2}, size_t{37}})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << count << " vertices");
            // Mixes the case into the seed so that cases draw different data while a failure
            // repeats exactly. Four bones with tangents and 37 vertices give 1234 + 259 + 134 =
            // 1627.
            Random random(1234u + static_cast<uint32_t>(count) * 7u + static_cast<uint32_t>(c.bones * 31 + c.floats));
            std::vector<Matrix4x4f> skin;
            for (int i = 0; i < 9; ++i)
                skin.push_back(random.Matrix());
            // Exactly count vertices with no slack, so a read beyond the last one leaves the
            // vector's elements.
            const std::vector<float> source = random.Floats(count * c.floats);
            std::vector<float> sourceCopy = source;
            std::vector<uint32_t> index(count * c.bones);
            std::vector<float> weight(count * c.bones);
            for (size_t i = 0; i < index.size(); ++i)
            {
                // Drawn over the nine matrices, so indices run from 0 to 8 and a vertex may name
                // the same bone twice.
                index[i] = random.Index(static_cast<uint32_t>(skin.size()));
                weight[i] = random.Float(0.0f, 0.7f); // not summing to 1: the result scales with them
            }
            // Index 9 is the tangent w of the first vertex; the other vertices keep their random
            // w, which has to be copied unchanged as well.
            if (c.floats == 10)
                sourceCopy[9] = -1.0f; // a mirrored tangent keeps its sign
            const std::vector<uint8_t> records = Influences(c.bones, index, weight);
            Destination out(count * c.floats * 4);
            // The kernel is given no vertex count. It runs until the source reaches the end
            // pointer, so that pointer must lie a whole number of vertices past the start.
            c.kernel(skin.data(), sourceCopy.data(), sourceCopy.data() + sourceCopy.size(), records.data(), out.Floats());

            std::vector<float> expected(count * c.floats);
            for (size_t v = 0; v < count; ++v)
            {
                float m[16];
                // Blends all sixteen matrix elements first and transforms once. Transforming by
                // each bone and blending the points would be equal in exact arithmetic but would
                // round differently.
                for (int e = 0; e < 16; ++e)
                {
                    if (c.bones == 1)
                        m[e] = skin[index[v]].m_Data[e];
                    else
                    {
                        // The sum starts with the first product and not with zero, since adding -0
                        // to +0 gives +0 and would change the sign bit.
                        m[e] = skin[index[v * c.bones]].m_Data[e] * weight[v * c.bones];
                        for (int k = 1; k < c.bones; ++k)
                            m[e] = m[e] + skin[index[v * c.bones + k]].m_Data[e] * weight[v * c.bones + k];
                    }
                }
                ReferenceVertex(m, c.floats, sourceCopy.data() + v * c.floats, expected.data() + v * c.floats);
            }
            EXPECT_TRUE(SameBytes(out.Floats(), expected.data(), expected.size() * 4));
            EXPECT_TRUE(out.GuardIntact()) << "nothing written behind the last vertex";
            if (c.floats == 10)
            {
                EXPECT_EQ(out.Floats()[9], -1.0f);
            }
        }
}

// Ties the two-bone kernels to the one-bone kernels without the reference loops, using weights for
// which the blend is exact. The vectors are compared as floats, so the sign of a zero does not
// matter here.
TEST(VertexKernels, TwoBonesOfWeightsOneAndZeroEqualTheOneBoneKernel)
{
    Random random(99);
    std::vector<Matrix4x4f> skin = {random.Matrix(), random.Matrix(), random.Matrix()};
    const struct
    {
        SkinVerticesKernel one, two;
        int floats;
    } pairs[] = {
        {&s_SkinVertices_NoNormals_NEON, &s_SkinVertices2Bones_NoNormals_NEON, 3},
        {&s_SkinVertices_NEON, &s_SkinVertices2Bones_NEON, 6},
        {&s_SkinVertices_Tangents_NEON, &s_SkinVertices2Bones_Tangents_NEON, 10},
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair.floats);
        const size_t count = 5;
        const std::vector<float> source = random.Floats(count * pair.floats);
        // Every vertex uses bone 2, which is not the first matrix, so a kernel that ignored the
        // index would give a different result.
        std::vector<uint32_t> single(count, 2);
        std::vector<BoneWeights2> two(count);
        for (BoneWeights2& record : two)
        {
            // The blend becomes skin[2] * 1 + skin[0] * 0, which is skin[2] exactly for finite
            // elements.
            record.weight[0] = 1.0f;
            record.weight[1] = 0.0f;
            record.boneIndex[0] = 2;
            record.boneIndex[1] = 0;
        }
        std::vector<float> a(source.size()), b(source.size());
        pair.one(skin.data(), source.data(), source.data() + source.size(), single.data(), a.data());
        pair.two(skin.data(), source.data(), source.data() + source.size(), two.data(), b.data());
        EXPECT_EQ(a, b);

        // Halves of two equal matrices are that matrix.
        std::vector<Matrix4x4f> twins = {skin[1], skin[1]};
        for (BoneWeights2& record : two)
        {
            // Halving and adding two equal floats loses nothing in binary arithmetic at these
            // magnitudes, so the blend gives back the matrix itself.
            record.weight[0] = record.weight[1] = 0.5f;
            record.boneIndex[0] = 0;
            record.boneIndex[1] = 1;
        }
        // The palette now has two entries, so the former index 2 would read past it.
        std::fill(single.begin(), single.end(), 0u);
        pair.one(twins.data(), source.data(), source.data() + source.size(), single.data(), a.data());
        pair.two(twins.data(), source.data(), source.data() + source.size(), two.data(), b.data());
        EXPECT_EQ(a, b);
    }
}

TEST(VertexKernels, NormalsUnderANonUniformScaleComeOutUnnormalised)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    // One vertex: position (1, 1, 1), then normal (1, 0, 0). The single matrix serves as a palette
    // of one, addressed by bone 0.
    const float source[6] = {1, 1, 1, 1, 0, 0};
    const uint32_t bone = 0;
    float out[6];
    s_SkinVertices_NEON(&scale, source, source + 6, &bone, out);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[3], 2.0f) << "the normal (1, 0, 0) is scaled, not renormalised";
}

TEST(VertexKernels, StridedKernelsMatchTheScalarTransformAndCopyTheirWords)
{
    // Indexed by channel set, the first subscript of the kernel table; the second subscript is the
    // number of copied words.
    const int floatsOf[3] = {3, 6, 10};
    for (int set = 0; set < kKernelChannelSets; ++set)
        for (int words = 0; words <= kMaxKernelCopiedWords; ++words)
            for (size_t count : {size_t{1}, size_t{23}})
            {
                const int floats = floatsOf[set];
                SCOPED_TRACE(testing::Message() << floats << " floats, " << words << " words, " << count << " vertices");
                Random random(7u + static_cast<uint32_t>(set * 10 + words) + static_cast<uint32_t>(count));
                // Channels, two spare floats, the copied words, then one float of padding.
                const size_t strideFloats = static_cast<size_t>(floats) + 2 + static_cast<size_t>(words) + 1;
                // With six channel floats and five copied words the stride is 6 + 2 + 5 + 1 = 14
                // floats, or 56 bytes, while an output vertex is packed to 11 floats, or 44 bytes.
                std::vector<float> source = random.Floats(count * strideFloats);
                if (floats == 10)
                    source[9] = -1.0f;
                const Matrix4x4f matrix = random.Matrix();
                const size_t outFloats = static_cast<size_t>(floats + words);
                Destination out(count * outFloats * 4);
                // Points at the copied words of the first vertex, behind the two spare floats. The
                // gap shows that a kernel follows this pointer and does not assume the words
                // adjoin the channels.
                const float* copy = source.data() + floats + 2;
                // The stride is in bytes and steps both the channel pointer and the copy pointer.
                // The end pointer is a full stride past the last vertex, not the end of its
                // channels.
                kTransformVerticesStridedKernels[set][words](source.data(), source.data() + count * strideFloats, copy,
                                                             &matrix, out.Bytes(), strideFloats * 4);
                std::vector<float> expected(count * outFloats);
                for (size_t v = 0; v < count; ++v)
                {
                    ReferenceVertex(matrix.m_Data, floats, source.data() + v * strideFloats,
                                    expected.data() + v * outFloats);
                    // The words are expected bit for bit and untransformed. With zero words
                    // nothing is copied and the output is the channels alone.
                    std::memcpy(expected.data() + v * outFloats + floats, copy + v * strideFloats, words * 4);
                }
                EXPECT_TRUE(SameBytes(out.Bytes(), expected.data(), expected.size() * 4));
                EXPECT_TRUE(out.GuardIntact());
            }
}

TEST(VertexKernels, StridedXYZN5OverA56ByteStrideCopiesTheTwentyBytesBehindEachVertex)
{
    Random random(56);
    const size_t count = 3;
    std::vector<float> source = random.Floats(count * 14); // 56 bytes a vertex
    const Matrix4x4f matrix = random.Matrix();
    Destination out(count * 44);
    // The copied block covers bytes 36 to 56, so for the last vertex it ends exactly where the
    // source ends.
    const uint8_t* copy = reinterpret_cast<const uint8_t*>(source.data()) + 36;
    s_TransformVertices_Strided_XYZN_5_NEON(source.data(), source.data() + count * 14, copy, &matrix, out.Bytes(), 56);
    // An output vertex is 24 bytes of position and normal followed by the 20 copied bytes, 44 in
    // all, while the source advances by 56.
    for (size_t v = 0; v < count; ++v)
        EXPECT_TRUE(SameBytes(out.Bytes() + v * 44 + 24, copy + v * 56, 20)) << v;
    EXPECT_TRUE(out.GuardIntact());
}

TEST(VertexKernels, SpriteKernelsWriteTheConstantNormalTangentColourAndUv)
{
    struct Case
    {
        const char* name;
        TransformSpriteVerticesKernel kernel;
        int normalFloats; // 0, 3 or 7 (normal and tangent)
    };
    const Case cases[] = {
        {"XYZ", &s_TransformSpriteVertices_XYZ_NEON, 0},
        {"XYZN", &s_TransformSpriteVertices_XYZN_NEON, 3},
        {"XYZNT", &s_TransformSpriteVertices_XYZNT_NEON, 7},
    };
    const uint32_t color = 0x80FF4020u;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Random random(20);
        const size_t count = 11;
        // A sprite source vertex is five floats: the position, then the uv at offset 3.
        const std::vector<float> source = random.Floats(count * 5);
        const Matrix4x4f matrix = random.Matrix();
        // 24 bytes are fixed: 12 of position, 4 of colour and 8 of uv. The three layouts come to
        // 24, 36 and 52 bytes.
        const size_t vertexBytes = 24 + static_cast<size_t>(c.normalFloats) * 4;
        Destination out(count * vertexBytes);
        c.kernel(source.data(), source.data() + count * 5, &matrix, out.Bytes(), color);
        std::vector<uint8_t> expected(count * vertexBytes);
        const float* m = matrix.m_Data;
        // The normal is the negated third column of the matrix and the tangent its first column,
        // neither normalised, with w fixed at -1. They depend on the matrix alone, so all vertices
        // of a call share them.
        const float constants[7] = {-m[8], -m[9], -m[10], m[0], m[1], m[2], -1.0f};
        for (size_t v = 0; v < count; ++v)
        {
            uint8_t* e = expected.data() + v * vertexBytes;
            float position[3];
            ReferencePoint(m, source.data() + v * 5, position);
            std::memcpy(e, position, 12);
            // Copies 0, 12 or 28 bytes, so the shorter layouts use a prefix of the constants and
            // the colour moves up behind it. With a tangent the colour is at byte 40 and the uv at
            // 44.
            std::memcpy(e + 12, constants, static_cast<size_t>(c.normalFloats) * 4);
            std::memcpy(e + 12 + c.normalFloats * 4, &color, 4);
            std::memcpy(e + 16 + c.normalFloats * 4, source.data() + v * 5 + 3, 8);
        }
        EXPECT_TRUE(SameBytes(out.Bytes(), expected.data(), expected.size()));
        EXPECT_TRUE(out.GuardIntact());
    }

    const float one[5] = {1, 2, 3, 0.25f, 0.75f};
    // Repeats the check with values that can be followed by hand: a scale of 1 or -1 along x flips
    // the position's x and the tangent's x, while the normal and the tangent w stay the same.
    for (float mirror : {1.0f, -1.0f})
    {
        SCOPED_TRACE(mirror);
        Matrix4x4f matrix;
        matrix.SetScale(Vector3f(mirror, 1, 1));
        // Thirteen floats are the 52 bytes of one vertex with normal and tangent.
        float out[13];
        s_TransformSpriteVertices_XYZNT_NEON(one, one + 5, &matrix, out, color);
        EXPECT_EQ(out[0], mirror);
        EXPECT_EQ(Vector3f(out[3], out[4], out[5]), Vector3f(0, 0, -1));
        EXPECT_EQ(out[6], mirror) << "tangent x";
        EXPECT_EQ(Vector3f(out[7], out[8], out[9]), Vector3f(0, 0, -1)) << "tangent y, z and w";
    }
}

TEST(VertexKernels, MatrixRoutinesGiveTheProductEvenWhenTheOutputIsAnInput)
{
    Random random(4);
    const Matrix4x4f a = random.Matrix(), b = random.Matrix(), c = random.Matrix();
    float ab[16], abc[16], t[16];
    ReferenceProduct(a.m_Data, b.m_Data, ab);
    ReferenceProduct(ab, c.m_Data, abc);
    // Swaps row and column: for r = 1 and k = 2, t[6] is a.m_Data[9].
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            t[4 * r + k] = a.m_Data[4 * k + r];

    Matrix4x4f out;
    CopyMatrix4x4_NEON(&a, &out);
    EXPECT_TRUE(SameBytes(out.m_Data, a.m_Data, 64));
    out = a;
    TransposeMatrix4x4_NEON(&out, &out);
    EXPECT_TRUE(SameBytes(out.m_Data, t, 64)) << "transpose in place";
    // Aliases each operand in turn. A routine that stored a result column before it had read all
    // it needs from that operand would fail on one side or the other.
    for (int side = 0; side < 2; ++side)
    {
        SCOPED_TRACE(side == 0 ? "out = lhs" : "out = rhs");
        // Fresh copies for each round, because the multiply overwrites one of them.
        Matrix4x4f lhs = a, rhs = b;
        MultiplyMatrices4x4_NEON(&lhs, &rhs, side == 0 ? &lhs : &rhs);
        EXPECT_TRUE(SameBytes((side == 0 ? lhs : rhs).m_Data, ab, 64));
    }

    std::vector<Matrix4x4f> as = {a, b, c}, bs = {b, c, a};
    std::vector<Matrix4x4f> separate(3);
    MultiplyMatrixArray4x4_NEON(as.data(), bs.data(), separate.data(), 3);
    for (size_t i = 0; i < 3; ++i)
    {
        float expected[16];
        ReferenceProduct(as[i].m_Data, bs[i].m_Data, expected);
        EXPECT_TRUE(SameBytes(separate[i].m_Data, expected, 64)) << i;
    }
    std::vector<Matrix4x4f> inPlace = as;
    // The output replaces the left array. Comparing with separate is enough, as those products
    // were checked against the reference just before.
    MultiplyMatrixArray4x4_NEON(inPlace.data(), bs.data(), inPlace.data(), 3);
    EXPECT_TRUE(SameBytes(inPlace.data(), separate.data(), sizeof(Matrix4x4f) * 3));

    MultiplyMatrixArrayWithBase4x4_NEON(&a, as.data(), bs.data(), separate.data(), 3);
    for (size_t i = 0; i < 3; ++i)
    {
        float expected[16];
        // Base times a first, then times b. Grouping the last two factors first would round
        // differently and break the exact comparison.
        ReferenceProduct(a.m_Data, as[i].m_Data, expected);
        ReferenceProduct(expected, bs[i].m_Data, expected);
        EXPECT_TRUE(SameBytes(separate[i].m_Data, expected, 64)) << i;
    }
    inPlace = as;
    MultiplyMatrixArrayWithBase4x4_NEON(&a, inPlace.data(), bs.data(), inPlace.data(), 3);
    EXPECT_TRUE(SameBytes(inPlace.data(), separate.data(), sizeof(Matrix4x4f) * 3)) << "the skinned-mesh form, out = a";
}

TEST(VertexKernels, TablesPickKernelsByBoneCountAndCopiedWords)
{
    EXPECT_EQ(GetSkinVerticesKernel(4, KernelChannels::PositionNormalTangent), &s_SkinVertices4Bones_Tangents_NEON);
    EXPECT_EQ(GetSkinVerticesKernel(1, KernelChannels::Position), &s_SkinVertices_NoNormals_NEON);
    EXPECT_EQ(GetSkinVerticesKernel(2, KernelChannels::PositionNormal), &s_SkinVertices2Bones_NEON);
    // No kernel exists for three bones, and the lookup answers null, so a caller has to test the
    // result before calling it.
    EXPECT_EQ(GetSkinVerticesKernel(3, KernelChannels::Position), nullptr);
    // First subscript 0 is the position set and the second is the word count, so swapped
    // subscripts would pick another kernel.
    EXPECT_EQ(kTransformVerticesStridedKernels[0][2], &s_TransformVertices_Strided_XYZ_2_NEON);
    EXPECT_EQ(kTransformVerticesStridedKernels[2][5], &s_TransformVertices_Strided_XYZNT_5_NEON);
}
