// Depth of field's lens: the focal length from the setting or the camera's field of view, the focus
// distance never below it, the lens coefficient, and the largest circle of confusion per kernel size
// with its cap.
#include "Packages/PostProcessing/DepthOfFieldComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PostProcessingTests
{
using PostProcessing::DepthOfFieldComponent;
using PostProcessing::DepthOfFieldModel;

TEST(DepthOfFieldComponent, TheLargestCircleIsTheBokehRadiusOverTheHeightAtMostFivePercent)
{
    using Kernel = DepthOfFieldModel::KernelSize;
    const struct
    {
        Kernel kernel;
        float height;
        float expected;
    } cases[] = {{Kernel::VeryLarge, 1080.0f, 18.0f / 1080.0f},
                 {Kernel::Small, 1080.0f, 6.0f / 1080.0f},
                 {Kernel::Medium, 720.0f, 10.0f / 720.0f},
                 {Kernel::VeryLarge, 200.0f, 0.05f},
                 {Kernel::VeryLarge, 360.0f, 0.05f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kernel) << " at " << c.height);
        EXPECT_FLOAT_EQ(DepthOfFieldComponent::MaxCoCRadius(c.kernel, c.height), c.expected);
    }
}

TEST(DepthOfFieldComponent, AFocusDistanceBelowTheFocalLengthIsRaisedToIt)
{
    DepthOfFieldModel::Settings settings;
    settings.focalLength = 50.0f;
    const float f = DepthOfFieldComponent::FocalLength(settings, 60.0f);
    EXPECT_FLOAT_EQ(f, 0.05f);
    EXPECT_FLOAT_EQ(DepthOfFieldComponent::FocusDistance(0.01f, f), f);
    EXPECT_FLOAT_EQ(DepthOfFieldComponent::FocusDistance(10.0f, f), 10.0f);
    EXPECT_TRUE(std::isinf(DepthOfFieldComponent::LensCoefficient(f, f, 5.6f))) << "in focus at the lens";
    EXPECT_NEAR(DepthOfFieldComponent::LensCoefficient(f, 10.0f, 5.6f), 0.0025f / (5.6f * 9.95f * 0.048f), 1e-7f);

    settings.useCameraFov = true;
    EXPECT_NEAR(DepthOfFieldComponent::FocalLength(settings, 60.0f), 0.012f / std::tan(30.0f * 3.14159265f / 180.0f),
                1e-6f);
}
} // namespace PostProcessingTests
