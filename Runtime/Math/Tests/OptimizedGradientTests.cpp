/*
 * Checks the lookup table that BuildOptimizedGradient makes from a gradient's colour and alpha
 * keys. Key times are merged, sorted and closed with 1.0, and the entries are padded to a multiple
 * of four, seen here as 3 to 4 and 5 to 8. colors holds the gradient evaluated at the table times,
 * and invDeltas the reciprocal of the gap to the previous time.
 */
#include "Runtime/Math/OptimizedGradient.h"

#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/GradientEvaluation.h"

#include <gtest/gtest.h>

namespace OptimizedGradientTests
{
TEST(OptimizedGradient, DefaultGradientHasThreeEntriesEndingTwiceAtOne)
{
    OptimizedGradient table;
    BuildOptimizedGradient(Gradient(), &table);
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.times[0], 0.0f);
    EXPECT_EQ(table.times[1], 1.0f);
    EXPECT_EQ(table.times[2], 1.0f);
    EXPECT_EQ(table.times[3], 1.0f);  // padding to four
    EXPECT_EQ(table.invDeltas[0], 0.0f);
    EXPECT_FLOAT_EQ(table.invDeltas[1], 1.0f);
    // The last two times are equal; their gap of 0 is raised to 0.000001 so that the reciprocal
    // stays finite.
    EXPECT_FLOAT_EQ(table.invDeltas[2], 1.0f / 0.000001f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table.colors[i], ColorRGBA32(255, 255, 255, 255));
}

TEST(OptimizedGradient, FixedModeShiftsTimesOneStepEarlier)
{
    Gradient gradient;
    gradient.m_Mode = 1;
    OptimizedGradient table;
    BuildOptimizedGradient(gradient, &table);
    EXPECT_EQ(table.count, 3);
    // Key times move back by one step of 1/65535, so 0 becomes negative; the appended 1.0 does not
    // move.
    EXPECT_FLOAT_EQ(table.times[0], -1.0f / 65535.0f);
    EXPECT_FLOAT_EQ(table.times[1], 1.0f - 1.0f / 65535.0f);
    EXPECT_EQ(table.times[2], 1.0f);
}

TEST(OptimizedGradient, MergesColourAndAlphaTimesSortedWithoutDuplicates)
{
    Gradient gradient;
    const GradientColorKey colors[] = {{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 0, 1), 0.6f}, {ColorRGBAf(0, 1, 0), 1.0f}};
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.5f, 0.3f}, {0.0f, 0.6f}, {1.0f, 1.0f}};
    gradient.SetColorKeys(colors, 3);
    gradient.SetAlphaKeys(alphas, 4);
    OptimizedGradient table;
    BuildOptimizedGradient(gradient, &table);
    // 0, 0.6, 1, 0.3 after duplicates go, sorted, then the appended 1.0.
    ASSERT_EQ(table.count, 5);
    EXPECT_EQ(table.times[0], 0.0f);
    // Key times are kept in steps of 1/65535, so the expected value goes through the same
    // conversion.
    EXPECT_FLOAT_EQ(table.times[1], Gradient::TimeToKeyTime(0.3f) / 65535.0f);
    EXPECT_FLOAT_EQ(table.times[2], Gradient::TimeToKeyTime(0.6f) / 65535.0f);
    EXPECT_EQ(table.times[3], 1.0f);
    EXPECT_EQ(table.times[4], 1.0f);
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(table.times[i], 1.0f);
    for (int i = 0; i < 8; ++i)
    {
        ColorRGBA32 expected[4];
        // The evaluator handles four times per call; the table time is passed in and only the
        // first result is compared.
        EvaluateGradient4(gradient, Vector4f(table.times[i]), expected);
        EXPECT_EQ(table.colors[i], expected[0]) << "entry " << i;
    }
    EXPECT_NEAR(table.invDeltas[2], 1.0f / (table.times[2] - table.times[1]), 1e-2f);
}

TEST(OptimizedGradient, SixteenDistinctTimesReplaceLargestByOne)
{
    Gradient gradient;
    GradientColorKey colors[8];
    GradientAlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        // Colour times run from 0 to 0.35 and alpha times from 0.52 to 0.87, so no two coincide.
        colors[i] = GradientColorKey{ColorRGBAf(1, 1, 1), 0.05f * i};
        alphas[i] = GradientAlphaKey{1.0f, 0.52f + 0.05f * i};
    }
    gradient.SetColorKeys(colors, 8);
    gradient.SetAlphaKeys(alphas, 8);
    OptimizedGradient table;
    BuildOptimizedGradient(gradient, &table);
    EXPECT_EQ(table.count, 16);
    // Instead of becoming a 17th entry, 1.0 takes the place of 0.87, which leaves 0.82 at index
    // 14.
    EXPECT_EQ(table.times[15], 1.0f);
    EXPECT_FLOAT_EQ(table.times[14], Gradient::TimeToKeyTime(0.82f) / 65535.0f);
}
} // namespace OptimizedGradientTests
