// Eye adaptation's inputs: the histogram's scale, offset and copy size, the percents as the passes use
// them, and the kernel's thread groups over the copy.
#include "Packages/PostProcessing/EyeAdaptationComponent.h"

#include <gtest/gtest.h>

namespace PostProcessingTests
{
using PostProcessing::EyeAdaptationComponent;

TEST(EyeAdaptationComponent, TheLogRangeGivesTheHistogramsScaleAndOffsetAndTheCameraItsHalfSizeCopy)
{
    const QuarnEngine::Vector4 v = EyeAdaptationComponent::ScaleOffsetRes(-8, 4, 1920, 1080);
    // The scale is 1 / (4 - -8) and the offset is 8 times that, so log -8 maps to 0 and log 4 to
    // 1.
    EXPECT_FLOAT_EQ(v.x, 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(v.y, 8.0f / 12.0f);
    EXPECT_FLOAT_EQ(v.z, 960.0f);
    EXPECT_FLOAT_EQ(v.w, 540.0f);
    const QuarnEngine::Vector4 odd = EyeAdaptationComponent::ScaleOffsetRes(-2, 2, 1281, 721);
    EXPECT_FLOAT_EQ(odd.y, 0.5f);
    // 1281 / 2 is 640.5 and 721 / 2 is 360.5; both lose the half.
    EXPECT_FLOAT_EQ(odd.z, 640.0f) << "rounded down";
    EXPECT_FLOAT_EQ(odd.w, 360.0f);
}

TEST(EyeAdaptationComponent, PercentsAreKeptInsideTheirRangesAndLowBelowHigh)
{
    // The results fit limiting high to 1.01..99 first, then low to 1..high - 0.01. For 99.5 and
    // 100, high becomes 99 and low 98.99, so the two never meet and the range between them is
    // never empty.
    const struct
    {
        float low, high;
        float usedLow, usedHigh;
    } cases[] = {
        {45.0f, 95.0f, 45.0f, 95.0f},   {45.0f, 100.0f, 45.0f, 99.0f}, {95.0f, 95.0f, 94.99f, 95.0f},
        {0.0f, 1.0f, 1.0f, 1.01f},      {99.5f, 100.0f, 98.99f, 99.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high);
        const std::pair<float, float> used = EyeAdaptationComponent::ClampedPercents(c.low, c.high);
        EXPECT_FLOAT_EQ(used.first, c.usedLow);
        EXPECT_FLOAT_EQ(used.second, c.usedHigh);
    }
}

TEST(EyeAdaptationComponent, ThreadGroupsCoverTheCopyInSixteenPixelTiles)
{
    // Partial tiles round up so that the edge pixels are counted: 540 / 16 = 33.75 needs 34
    // groups, and 17 pixels need 2.
    const struct
    {
        int32_t width, height, x, y;
    } cases[] = {{960, 540, 60, 34}, {16, 16, 1, 1}, {17, 1, 2, 1}, {640, 360, 40, 23}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::pair<int32_t, int32_t> groups = EyeAdaptationComponent::ThreadGroups(c.width, c.height);
        EXPECT_EQ(groups.first, c.x);
        EXPECT_EQ(groups.second, c.y);
    }
}
} // namespace PostProcessingTests
