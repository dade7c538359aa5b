/*
 * Checks that triangle strips turn into triangle lists with the right winding, without degenerate
 * triangles. One table of strips runs through the counting and the appending function, with 32-bit
 * and 16-bit indices, and the two must agree. The output starts with six indices, so the tests
 * also show that appending keeps what is there.
 */
#include "Runtime/Graphics/Mesh/TriangleStrip.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TriangleStrip, ConvertsStripsKeepingWindingAndDroppingDegenerateJoins)
{
    struct Case
    {
        std::vector<uint32_t> strip;
        std::vector<uint32_t> triangles;
    };
    // Triangles at odd positions swap their first two indices: 1, 2, 3 becomes 2, 1, 3. Dropped
    // triangles still count for the position, so in the second strip 2, 3, 4 sits at position 3
    // and becomes 3, 2, 4.
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{0, 1}, {}},
        {{5, 5, 5}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "strip of " << c.strip.size());
        EXPECT_EQ(CountStripTriangles(c.strip.data(), c.strip.size()), c.triangles.size() / 3);
        std::vector<uint16_t> narrow(c.strip.begin(), c.strip.end());
        EXPECT_EQ(CountStripTriangles(narrow.data(), narrow.size()), c.triangles.size() / 3);
        for (bool sixteen : {false, true})
        {
            dynamic_array<uint32_t> out(kMemTempAlloc);
            for (uint32_t kept : {9u, 8u, 7u, 6u, 5u, 4u})
                out.push_back(kept); // an output holding 6 indices already
            if (sixteen)
                AppendTrianglesFromStrip(narrow.data(), narrow.size(), out);
            else
                AppendTrianglesFromStrip(c.strip.data(), c.strip.size(), out);
            std::vector<uint32_t> expected = {9, 8, 7, 6, 5, 4};
            expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
            EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), expected);
        }
    }
}
