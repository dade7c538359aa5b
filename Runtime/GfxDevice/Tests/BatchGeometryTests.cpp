/*
 * Checks the batching helpers for index copying, transform flags and vertex transformation against
 * tables of exact results. Each test walks its table and names the row through SCOPED_TRACE, so a
 * failure tells which case broke. The tests that write to memory compare the returned count first
 * and then the contents. The wrapping and vertex tests also keep guard values next to the output
 * to catch stray writes.
 */
#include "Runtime/GfxDevice/BatchGeometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(BatchGeometry, CopiesIndicesRebasedAndJoinsStripsAfterTheFirst)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> before; // indices already written
        std::vector<uint16_t> source;
        uint32_t sourceOffset;
        uint32_t firstVertex;
        uint32_t newBase;
        bool strip;
        // What the call must add behind the earlier indices, joining ones included, so its size is
        // also the expected return value.
        std::vector<uint16_t> written;
    };
    // A later strip first repeats the last index already written and its own first index: after
    // {0, 1, 2, 3}, a strip rebased to 4 starts with 3, 4 and goes on with 4, 5, 6, 7. An odd
    // strip repeats its last index, so 3 indices become 4. Each strip then starts at an even
    // position, which keeps its triangles' winding.
    const Case cases[] = {
        {"triangles at base 0", {}, {0, 1, 2}, 0, 0, 0, false, {0, 1, 2}},
        {"triangles rebased", {}, {5, 6, 7, 5, 7, 8}, 0, 5, 100, false, {100, 101, 102, 100, 102, 103}},
        {"from an offset", {}, {9, 9, 2, 3, 4}, 2, 2, 10, false, {10, 11, 12}},
        {"first strip, even", {}, {0, 1, 2, 3}, 0, 0, 0, true, {0, 1, 2, 3}},
        {"first strip, odd", {}, {0, 1, 2}, 0, 0, 0, true, {0, 1, 2, 2}},
        {"later strip joins", {0, 1, 2, 3}, {0, 1, 2, 3}, 0, 0, 4, true, {3, 4, 4, 5, 6, 7}},
        {"later odd strip", {0, 1, 2, 3}, {0, 1, 2}, 0, 0, 4, true, {3, 4, 4, 5, 6, 6}},
        {"nothing", {7}, {}, 0, 0, 4, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> out(c.before);
        // Three spare slots cover the most that a strip adds: two joining indices and one to even
        // out an odd count. The later odd strip uses them all, 3 + 3 = 6.
        out.resize(c.before.size() + c.source.size() + 3, 0xEEEE);
        // The count leaves out the skipped start of the source: in the offset row 5 - 2 = 3
        // indices are copied. An empty source counts as 0, so the unsigned subtraction cannot wrap
        // there.
        const uint32_t count = static_cast<uint32_t>(c.source.size()) - (c.source.empty() ? 0 : c.sourceOffset);
        // No argument carries the earlier indices, so the 3 that a later strip repeats has to be
        // read from the slot just before the destination. That is why the earlier indices must lie
        // directly in front of it.
        const uint32_t written = CopyIndicesWithBaseVertex(out.data() + c.before.size(), c.source.data(),
                                                           c.sourceOffset, count, c.firstVertex, c.newBase, c.strip);
        // Fatal on a mismatch, because the range built below uses the returned count and a wrong
        // one could run past the buffer.
        ASSERT_EQ(written, c.written.size());
        EXPECT_EQ(std::vector<uint16_t>(out.begin() + c.before.size(), out.begin() + c.before.size() + written),
                  c.written);
    }
}

TEST(BatchGeometry, RebasedIndicesWrapInSixteenBitsWithoutCarryingIntoTheNext)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> source;
        uint32_t firstVertex;
        uint32_t newBase;
        std::vector<uint16_t> written;
    };
    // Each result is index - firstVertex + newBase modulo 65536. With firstVertex 0 and newBase
    // 15, 0xFFF0 becomes 0xFFFF and 0x7FFF becomes 0x800E.
    const Case cases[] = {
        // A lower base wraps each index on its own: 5 - 5 = 0 must not borrow from the index beside it.
        {"down to 0", {5, 6, 7, 5, 7, 8}, 5, 0, {0, 1, 2, 0, 2, 3}},
        {"odd count, the last index alone", {10, 11, 12}, 10, 40, {40, 41, 42}},
        // A sum past 0xFFFF wraps: no carry reaches the next index.
        {"high indices", {0xFFF0, 0x0001, 0x7FFF, 0x8000}, 0, 0x000F, {0xFFFF, 0x0010, 0x800E, 0x800F}},
        {"one index", {9}, 9, 65000, {65000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An odd destination start: no index is assumed aligned.
        std::vector<uint16_t> out(c.source.size() + 2, 0xEEEE);
        const uint32_t written = CopyIndicesWithBaseVertex(out.data() + 1, c.source.data(), 0,
                                                           static_cast<uint32_t>(c.source.size()), c.firstVertex,
                                                           c.newBase, false);
        ASSERT_EQ(written, c.written.size());
        EXPECT_EQ(std::vector<uint16_t>(out.begin() + 1, out.begin() + 1 + written), c.written);
        EXPECT_EQ(out.front(), 0xEEEE);
        EXPECT_EQ(out.back(), 0xEEEE) << "nothing is written past the indices";
    }
}

TEST(BatchGeometry, TransformFlagsComeFromTheMissingChannelsAndThePassMask)
{
    using namespace BatchTransformFlags;
    // Channel bits as the masks use them. Position is bit 0, written as a plain 1 in the rows.
    constexpr uint32_t N = 1u << 1, T = 1u << 2, C = 1u << 3, UV0 = 1u << 4;
    struct Case
    {
        const char* name;
        // Channels the pass reads and the mesh lacks; in every row this equals mask & ~present.
        uint32_t missing;
        uint32_t mask;
        uint32_t present;
        uint32_t transformType;
        uint32_t flags;
    };
    // A filled normal or tangent carries its output flag as well, while colour and the first set
    // have a fill flag alone. A normal that the mesh has and the pass ignores needs
    // kSkipSourceNormal, since its bytes still lie between the position and what follows.
    const Case cases[] = {
        {"position and colour", 0, 1 | C, 1 | C, 0, 0},
        {"normal and tangent read and present", 0, 1 | N | T, 1 | N | T, 0, kOutputNormal | kOutputTangent},
        {"normal read, mesh without it", N, 1 | N, 1, 0, kOutputNormal | kFillNormal},
        {"tangent read, mesh without it", T, 1 | N | T, 1 | N, 0, kOutputNormal | kOutputTangent | kFillTangent},
        {"colour and first set missing", C | UV0, 1 | C | UV0, 1, 0, kFillColor | kFillTexCoord0},
        {"normal present, not read", 0, 1 | C, 1 | N | C, 0, kSkipSourceNormal},
        {"non-uniform scale renormalises read normals", 0, 1 | N, 1 | N, 0x2, kOutputNormal | kNormalizeNormals},
        {"non-uniform scale without normals read", 0, 1 | C, 1 | N | C, 0x2, kSkipSourceNormal},
        {"mirroring alone changes nothing", 0, 1 | N, 1 | N, 0x4, kOutputNormal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeBatchTransformFlags(c.missing, c.mask, c.present, c.transformType), c.flags);
    }
}

TEST(BatchGeometry, TransformsVerticesIntoTheLayoutTheFlagsGive)
{
    using namespace BatchTransformFlags;
    // Doubles x and then moves by (10, 20, 30), so position (1, 2, 3) becomes (2 + 10, 2 + 20, 3 +
    // 30) = (12, 22, 33). Directions ignore the move: normal (0, 1, 0) stays, and tangent (1, 0,
    // 0) becomes (2, 0, 0) unless it is renormalised.
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10.0f, 20.0f, 30.0f));
    matrix.Get(0, 0) = 2.0f;
    // The source rows: position, normal, tangent, then two texture-coordinate floats (48 bytes).
    const float full[24] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -1, 0.25f, 0.75f, 1, 2, 3, 0, 1, 0, 1, 0, 0, -1, 0.25f, 0.75f};
    // Position and two texture-coordinate floats only (20 bytes).
    const float plain[10] = {1, 2, 3, 0.25f, 0.75f, 1, 2, 3, 0.25f, 0.75f};
    // The last two arguments are the size and byte offset of the block copied unchanged. In the
    // full row it lies behind 12 + 12 + 16 = 40 bytes, in the plain row behind the 12 of the
    // position.
    const uint64_t fullLayout = PackBatchSourceLayout(48, 48, 8, 40);
    const uint64_t plainLayout = PackBatchSourceLayout(20, 20, 8, 12);
    const float zero = 0.0f;
    struct Case
    {
        const char* name;
        const float* source;
        uint64_t layout;
        uint32_t flags;
        std::vector<float> expected; // one vertex; a colour fill is one float of zero bytes
    };
    const Case cases[] = {
        {"position and block", plain, plainLayout, 0, {12, 22, 33, 0.25f, 0.75f}},
        {"normal transformed as a direction", full, fullLayout, kOutputNormal, {12, 22, 33, 0, 1, 0, 0.25f, 0.75f}},
        {"normal and tangent, the sign kept", full, fullLayout, kOutputNormal | kOutputTangent,
         {12, 22, 33, 0, 1, 0, 2, 0, 0, -1, 0.25f, 0.75f}},
        {"tangent renormalised", full, fullLayout, kOutputNormal | kOutputTangent | kNormalizeNormals,
         {12, 22, 33, 0, 1, 0, 1, 0, 0, -1, 0.25f, 0.75f}},
        {"tangent after a skipped normal", full, fullLayout, kOutputTangent | kSkipSourceNormal,
         {12, 22, 33, 2, 0, 0, -1, 0.25f, 0.75f}},
        {"normal and tangent filled", plain, plainLayout, kOutputNormal | kOutputTangent | kFillNormal | kFillTangent,
         {12, 22, 33, 0, 0, 0, 1, 1, 1, 1, 0.25f, 0.75f}},
        {"colour and first set filled", plain, PackBatchSourceLayout(20, 0, 0, 0), kFillColor | kFillTexCoord0,
         {12, 22, 33, zero, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t size = GetBatchVertexSize(c.layout, c.flags);
        ASSERT_EQ(size, c.expected.size() * sizeof(float));
        std::vector<float> out(c.expected.size() * 2 + 1, -7.0f);
        // Two vertices from the second source row on: the first vertex index moves both sources.
        const uint32_t stride = static_cast<uint32_t>(c.layout >> 48);
        // The top 16 bits of the layout hold the source stride, 48 or 20 here. Row 0 keeps its
        // filler bytes, so a transform that ignores the first vertex index gives wrong floats.
        std::vector<uint8_t> source(stride * 3, 0xAB);
        memcpy(source.data() + stride, c.source, stride * 2);
        EXPECT_EQ(TransformBatchVertices(reinterpret_cast<uint8_t*>(out.data()), matrix, source.data(), 1, 2, c.layout,
                                         c.flags),
                  2u);
        // Exact comparison works because the expected values are small integers and quarters,
        // which a float holds without rounding.
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + c.expected.size()), c.expected);
        EXPECT_EQ(std::vector<float>(out.begin() + c.expected.size(), out.end() - 1), c.expected);
        EXPECT_EQ(out.back(), -7.0f) << "nothing is written past the vertices";
    }
}
