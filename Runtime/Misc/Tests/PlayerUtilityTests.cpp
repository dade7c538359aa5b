// Language codes, platform answers and vertex welding.
#include "Runtime/Misc/PlayerUtility.h"

#include <gtest/gtest.h>

TEST(PlayerUtility, LanguageCodesMatchTheTableWhenInRange)
{
    struct Case
    {
        int32_t number;
        const char* code;
    };
    // The table covers 0 to 41. Cases -1 and 42 lie just outside either end, and 1000 lies far
    // beyond it.
    const Case cases[] = {{-1, ""}, {0, "af"}, {6, "zh"}, {10, "en"}, {31, "hr"},
                          {40, "zh-hans"}, {41, "zh-hant"}, {42, ""}, {1000, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        EXPECT_STREQ(SystemLanguageToCode(c.number).c_str(), c.code);
    }
}

TEST(PlayerUtility, PlatformIdentifiesAsThePhonePlayerWhenAsked)
{
    // The number and the name below describe the same platform and have to change together.
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_STREQ(GetRuntimePlatformName(), "iPhonePlayer");
    EXPECT_EQ(GetOperatingSystemFamily(), 0);
    EXPECT_TRUE(IsAnalyticsDeviceStatsSupported());
    EXPECT_TRUE(IsAnalyticsPlatformSupported());
}

TEST(PlayerUtility, WeldMergesSharedPositionsAndRemapsIndicesWhenAnyMatch)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    // Vertices 0 and 2 share a position, so the later one is merged into the earlier one.
    positions.push_back(Vector3f(1, 2, 3));
    positions.push_back(Vector3f(4, 5, 6));
    positions.push_back(Vector3f(1, 2, 3));
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (uint32_t i : {0u, 1u, 2u, 2u})
        indices.push_back(i);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[1].x, 4.0f);
    // The remap has one entry per old vertex, holding its new index: old vertex 2 now points to 0.
    // The index list 0, 1, 2, 2 therefore becomes 0, 1, 0, 0.
    EXPECT_EQ((std::vector<int32_t>(remap.begin(), remap.end())), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ((std::vector<uint32_t>(indices.begin(), indices.end())), (std::vector<uint32_t>{0, 1, 0, 0}));
}

TEST(PlayerUtility, WeldKeepsVerticesApartWhenAttributesDiffer)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    // All positions are equal, so only the attributes can keep vertices apart.
    for (int i = 0; i < 3; ++i)
        positions.push_back(Vector3f(0, 0, 0));
    // Vertex 1: first four within 1e-6 of vertex 0 (merges); vertex 2: a last-four value differs.
    const float values[3][8] = {{1, 1, 1, 1, 5, 5, 5, 5}, {1, 1, 1, 1.0000005f, 5, 5, 5, 5}, {1, 1, 1, 1, 5, 5, 5, 6}};
    // A flat list with eight floats per vertex, in vertex order: 24 values before the weld and 16
    // once two vertices remain.
    dynamic_array<float> attributes(kMemTempAlloc);
    for (const auto& row : values)
        for (float v : row)
            attributes.push_back(v);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (uint32_t i : {0u, 1u, 2u})
        indices.push_back(i);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertices(positions, &attributes, indices, remap));
    EXPECT_EQ(positions.size(), 2u);
    ASSERT_EQ(attributes.size(), 16u);
    EXPECT_EQ(attributes[15], 6.0f); // the kept third vertex moved down with its attributes
    // Old vertex 1 became 0 and old vertex 2 became 1, so 0, 1, 2 turns into 0, 0, 1.
    EXPECT_EQ((std::vector<uint32_t>(indices.begin(), indices.end())), (std::vector<uint32_t>{0, 0, 1}));
}

TEST(PlayerUtility, WeldReportsNothingWhenAllVerticesDiffer)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.push_back(Vector3f(0, 0, 0));
    // A difference in z alone is enough to keep the two apart.
    positions.push_back(Vector3f(0, 0, 1));
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    indices.push_back(1);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    // False means that nothing was merged, and both the positions and the indices must then be as
    // they were.
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(indices[0], 1u);
}
