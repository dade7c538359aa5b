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
        std::vector<uint16_t> written;
    };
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
        out.resize(c.before.size() + c.source.size() + 3, 0xEEEE);
        const uint32_t count = static_cast<uint32_t>(c.source.size()) - (c.source.empty() ? 0 : c.sourceOffset);
        const uint32_t written = CopyIndicesWithBaseVertex(out.data() + c.before.size(), c.source.data(),
                                                           c.sourceOffset, count, c.firstVertex, c.newBase, c.strip);
        ASSERT_EQ(written, c.written.size());
        EXPECT_EQ(std::vector<uint16_t>(out.begin() + c.before.size(), out.begin() + c.before.size() + written),
                  c.written);
    }
}

TEST(BatchGeometry, TransformsPositionsAsPointsNormalsAsDirectionsAndCopiesTextureCoordinates)
{
    // Position, normal, tangent, then two texture-coordinate floats, in one 48-byte stream.
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10.0f, 20.0f, 30.0f));
    matrix.Get(0, 0) = 2.0f;
    const uint64_t layout = PackBatchSourceLayout(48, 48, 8, 40);
    struct Case
    {
        uint32_t flags;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, {12, 22, 33, 0.25f, 0.75f}},
        {kBatchTransformNormals, {12, 22, 33, 0, 1, 0, 0.25f, 0.75f}},
        {kBatchTransformNormals | kBatchTransformTangents, {12, 22, 33, 0, 1, 0, 2, 0, 0, -1, 0.25f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const uint32_t size = GetBatchVertexSize(layout, c.flags);
        ASSERT_EQ(size, c.expected.size() * sizeof(float));
        std::vector<float> out(c.expected.size() * 2, -7.0f);
        // Two vertices from the same source row: the second starts a stride later.
        const float twoVertices[24] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -1, 0.25f, 0.75f,
                                       1, 2, 3, 0, 1, 0, 1, 0, 0, -1, 0.25f, 0.75f};
        EXPECT_EQ(TransformBatchVertices(reinterpret_cast<uint8_t*>(out.data()), size, matrix,
                                         reinterpret_cast<const uint8_t*>(twoVertices), 0, 2, layout, c.flags),
                  2u);
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + c.expected.size()), c.expected);
        EXPECT_EQ(std::vector<float>(out.begin() + c.expected.size(), out.end()), c.expected);
    }
}
