// The grid module's constant cell shapes and its message, set during static start-up.
#include "Modules/Director/GridShapeRecords.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GridShapeRecordsTests
{
// Turning the points into text lets whole lists be compared with one EXPECT_EQ and printed on
// failure. std::to_string writes six decimals, so 0.25 becomes "0.250000", and a negative zero
// would differ from zero as "-0.000000".
std::vector<std::string> Points(const GridShapeRecord& record)
{
    std::vector<std::string> points;
    for (const Vector3f& point : record.points)
        points.push_back(std::to_string(point.x) + "," + std::to_string(point.y) + "," + std::to_string(point.z));
    return points;
}

// Formats an expected point exactly as Points does, with z fixed at zero, so a record point off
// the plane fails the comparison.
std::string Text(float x, float y)
{
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(0.0f);
}

TEST(GridShapeRecords, HoldTheirPointsInOrderAndTheirOffsets)
{
    struct Case
    {
        const char* name;
        // A reference, so the test reads the constant itself and not a copy of it.
        const GridShapeRecord& record;
        std::vector<std::string> points;
        Vector3f offset;
    };
    // Shared by two rows: the two isometric records must hold the same points in the same order.
    const std::vector<std::string> diamond = {Text(0, 0), Text(-0.5f, 0.5f), Text(0, 1), Text(0.5f, 0.5f)};
    const Case cases[] = {
        {"square", GridShapeRecords::kRectangle, {Text(0, 0), Text(0, 1), Text(1, 1), Text(1, 0)}, {0.5f, 0.5f, 0.5f}},
        {"hexagon",
         GridShapeRecords::kHexagon,
         {Text(0, 0.5f), Text(0.5f, 0.25f), Text(0.5f, -0.25f), Text(0, -0.5f), Text(-0.5f, -0.25f), Text(-0.5f, 0.25f)},
         {0.0f, 0.0f, 0.0f}},
        {"diamond", GridShapeRecords::kIsometric, diamond, {0.5f, 0.5f, 0.5f}},
        {"diamond by height", GridShapeRecords::kIsometricZAsY, diamond, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(Points(test.record), test.points) << test.name;
        // Exact comparison is sound here, as 0 and 0.5 have exact float forms.
        EXPECT_EQ(test.record.offset.x, test.offset.x) << test.name;
        EXPECT_EQ(test.record.offset.y, test.offset.y) << test.name;
        EXPECT_EQ(test.record.offset.z, test.offset.z) << test.name;
    }
}

TEST(GridShapeRecords, TheGridMessageHasNoOptions)
{
    EXPECT_STREQ(kOnGridDimensionsChanged.messageName, "OnGridDimensionsChanged");
    EXPECT_EQ(kOnGridDimensionsChanged.options, MessageIdentifier::kNoOptions);
    EXPECT_EQ(kOnGridDimensionsChanged.parameterType, nullptr);
}
} // namespace GridShapeRecordsTests
