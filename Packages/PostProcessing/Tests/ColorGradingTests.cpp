// The colour grader's generator parameters from its settings: the white balance, the six wheel values
// with their clamps, the colour normalisation and the neutral tonemapper's parameter vectors.
#include "Packages/PostProcessing/ColorGradingComponent.h"

#include <gtest/gtest.h>

namespace PostProcessingTests
{
namespace
{
using PostProcessing::ColorGradingComponent;
using PostProcessing::ColorGradingModel;
using QuarnEngine::Color;
using QuarnEngine::Vector3;

// Compares each channel on its own, so a failure names the channel. The tolerance is absolute, not
// relative to the expected value.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(ColorGradingParameters, NoTemperatureOrTintIsAWhiteBalanceOfOne)
{
    // The tolerance is ten times the default here, so neutral settings need only come out at one
    // to within 0.0001.
    ExpectNear(ColorGradingComponent::CalculateColorBalance(0.0f, 0.0f), Vector3{1.0f, 1.0f, 1.0f}, 1e-4f);
    // Only the order of red and blue is checked, so the exact strength of the warm shift is left
    // open.
    const Vector3 warm = ColorGradingComponent::CalculateColorBalance(50.0f, 0.0f);
    EXPECT_GT(warm.x, warm.z) << "a warmer white balance lifts red over blue";
}

// The function pointer lets one table drive all six wheels. Colours are written red, green, blue,
// alpha.
TEST(ColorGradingParameters, WheelValuesOfTheirColours)
{
    using Wheel = Vector3 (*)(Color);
    // Grey normalises to equal channels, so its deviation from the average is zero and alpha alone
    // remains. Lift adds it whole (0.25 stays 0.25), gain adds three times it to 1 (0.5 gives
    // 2.5), and offset takes half (-0.4 gives -0.2). Among the clamped rows, gain would reach 1 +
    // 3 * 2 = 7 and stops at 4, while offset would reach 1.5 and stops at 0.8.
    const struct
    {
        const char* name;
        Wheel wheel;
        Color colour;
        Vector3 expected;
    } cases[] = {
        // The default wheel colours.
        {"lift", &ColorGradingComponent::GetLiftValue, {0, 0, 0, 0}, {0, 0, 0}},
        {"gamma", &ColorGradingComponent::GetGammaValue, {0, 0, 0, 0}, {1, 1, 1}},
        {"gain", &ColorGradingComponent::GetGainValue, {0, 0, 0, 0}, {1, 1, 1}},
        {"slope", &ColorGradingComponent::GetSlopeValue, {0, 0, 0, 0}, {1, 1, 1}},
        {"power", &ColorGradingComponent::GetPowerValue, {0, 0, 0, 0}, {1, 1, 1}},
        {"offset", &ColorGradingComponent::GetOffsetValue, {0, 0, 0, 0}, {0, 0, 0}},
        // A grey wheel acts only through its alpha.
        {"grey lift", &ColorGradingComponent::GetLiftValue, {0.4f, 0.4f, 0.4f, 0.25f}, {0.25f, 0.25f, 0.25f}},
        {"grey gain", &ColorGradingComponent::GetGainValue, {0.7f, 0.7f, 0.7f, 0.5f}, {2.5f, 2.5f, 2.5f}},
        {"grey offset", &ColorGradingComponent::GetOffsetValue, {0.2f, 0.2f, 0.2f, -0.4f}, {-0.2f, -0.2f, -0.2f}},
        // The clamps.
        {"lift clamped", &ColorGradingComponent::GetLiftValue, {0, 0, 0, 3.0f}, {1, 1, 1}},
        {"gamma clamped", &ColorGradingComponent::GetGammaValue, {0, 0, 0, -1.0f}, {5, 5, 5}},
        {"gain clamped", &ColorGradingComponent::GetGainValue, {0, 0, 0, 2.0f}, {4, 4, 4}},
        {"power clamped", &ColorGradingComponent::GetPowerValue, {0, 0, 0, 4.0f}, {0.5f, 0.5f, 0.5f}},
        {"offset clamped", &ColorGradingComponent::GetOffsetValue, {0, 0, 0, 3.0f}, {0.8f, 0.8f, 0.8f}},
        // A coloured wheel: normalised (1.5, 1.5, 0), less its average 1, times 0.1.
        {"yellow lift", &ColorGradingComponent::GetLiftValue, {0.5f, 0.5f, 0.0f, 0.0f}, {0.05f, 0.05f, -0.1f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(c.wheel(c.colour), c.expected);
    }
}

// Normalising divides each channel by the average of the three. Black has an average of 0, so it
// is given one in each channel instead of a division by zero.
TEST(ColorGradingParameters, ABlackColourNormalisesToOneKeepingItsAlpha)
{
    const Color black = ColorGradingComponent::NormalizeColor(Color{0, 0, 0, 0.3f});
    EXPECT_FLOAT_EQ(black.r, 1.0f);
    EXPECT_FLOAT_EQ(black.g, 1.0f);
    EXPECT_FLOAT_EQ(black.b, 1.0f);
    EXPECT_FLOAT_EQ(black.a, 0.3f);
    // The average of (0.3, 0, 0) is 0.1, so red becomes 0.3 / 0.1 = 3: normalised channels may
    // exceed one.
    const Color red = ColorGradingComponent::NormalizeColor(Color{0.3f, 0, 0, 1});
    EXPECT_FLOAT_EQ(red.r, 3.0f);
}

// The first vector depends on the black and white points, the second holds two constants, the
// white level and a tenth of the white clip.
TEST(ColorGradingParameters, TheNeutralTonemappersParameterVectors)
{
    // In these rows r is (1 + 20 * black in) / (1 + 10 * black out): 1.4 / 1, 1 / 2 and 3 / 0.1.
    // It gives p1's second value as 0.57 - 0.2 r, not below 0, and its fourth as 0.02 + 0.18 r, so
    // r = 1.4 yields 0.29 and 0.272. The third is 0.01 + 0.23 w, where w is white in / (20 - white
    // out): 1, 2 and 1 / 19.
    const struct
    {
        float blackIn, whiteIn, blackOut, whiteOut, whiteLevel, whiteClip;
        float p1[4];
        float p2[4];
    } cases[] = {
        // The defaults: r = 1.4.
        {0.02f, 10.0f, 0.0f, 10.0f, 5.3f, 10.0f, {0.2f, 0.29f, 0.24f, 0.272f}, {0.02f, 0.30f, 5.3f, 1.0f}},
        // r = 1 / 2: the interpolations unclamped.
        {0.0f, 20.0f, 0.1f, 10.0f, 1.0f, 5.0f, {0.2f, 0.47f, 0.47f, 0.11f}, {0.02f, 0.30f, 1.0f, 0.5f}},
        // r = 30: the toe's clamp stops at 0, the shoulder's interpolation runs far past its end.
        {0.1f, 1.0f, -0.09f, 1.0f, 20.0f, 1.0f, {0.2f, 0.0f, 0.0221053f, 5.42f}, {0.02f, 0.30f, 20.0f, 0.1f}},
    };
    for (const auto& c : cases)
    {
        ColorGradingModel::TonemappingSettings s;
        s.neutralBlackIn = c.blackIn;
        s.neutralWhiteIn = c.whiteIn;
        s.neutralBlackOut = c.blackOut;
        s.neutralWhiteOut = c.whiteOut;
        s.neutralWhiteLevel = c.whiteLevel;
        s.neutralWhiteClip = c.whiteClip;
        const QuarnEngine::Vector4 p1 = ColorGradingComponent::NeutralParams1(s);
        const QuarnEngine::Vector4 p2 = ColorGradingComponent::NeutralParams2(s);
        // The black-in value differs in every row, so it is enough to tell which one failed.
        SCOPED_TRACE(c.blackIn);
        EXPECT_NEAR(p1.x, c.p1[0], 1e-4f);
        EXPECT_NEAR(p1.y, c.p1[1], 1e-4f);
        EXPECT_NEAR(p1.z, c.p1[2], 1e-4f);
        EXPECT_NEAR(p1.w, c.p1[3], 1e-4f);
        // A tighter tolerance than for p1, since these values are constants, a plain copy and a
        // single scaling.
        EXPECT_NEAR(p2.x, c.p2[0], 1e-6f);
        EXPECT_NEAR(p2.y, c.p2[1], 1e-6f);
        EXPECT_NEAR(p2.z, c.p2[2], 1e-6f);
        EXPECT_NEAR(p2.w, c.p2[3], 1e-6f);
    }
}
} // namespace PostProcessingTests
