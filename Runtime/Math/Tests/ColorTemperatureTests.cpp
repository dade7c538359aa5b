#include "Runtime/Math/ColorTemperature.h"

#include <gtest/gtest.h>

namespace ColorTemperatureTests
{
TEST(ColorTemperature, ClampsKelvinToSupportedRange)
{
    EXPECT_EQ(ColorTemperatureToRGB(500.0f), ColorTemperatureToRGB(1000.0f));
    EXPECT_EQ(ColorTemperatureToRGB(50000.0f), ColorTemperatureToRGB(40000.0f));
}

TEST(ColorTemperature, RedSaturatesBelowAndBlueAboveCrossover)
{
    for (float kelvin : {1000.0f, 2700.0f, 5000.0f, 6500.0f})
    {
        SCOPED_TRACE(kelvin);
        const ColorRGBAf c = ColorTemperatureToRGB(kelvin);
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_LT(c.b, 1.0f);
        EXPECT_EQ(c.a, 1.0f);
    }
    for (float kelvin : {6600.0f, 10000.0f, 40000.0f})
    {
        SCOPED_TRACE(kelvin);
        const ColorRGBAf c = ColorTemperatureToRGB(kelvin);
        EXPECT_EQ(c.b, 1.0f);
        EXPECT_LT(c.r, 1.0f);
    }
}

TEST(ColorTemperature, MatchesFormulasAtKnownPoints)
{
    // 1000 K: green and blue from the low formulas.
    const ColorRGBAf low = ColorTemperatureToRGB(1000.0f);
    EXPECT_FLOAT_EQ(low.g, (111.543f + 414.271f - 399.809f) / (84.7356f + 164.143f + 2779.24f));
    EXPECT_FLOAT_EQ(low.b, (183.62f - 523.53f + 348.963f) / (78.8614f - 214.52f + 2848.82f));

    // Exactly 6570 K takes the high red and green formulas and the blue formula.
    const float x = 6.57f;
    const ColorRGBAf cross = ColorTemperatureToRGB(6570.0f);
    // The high red fraction is just above 1 here and clamps.
    EXPECT_GT((0.000633715f * x * x + 0.216422f * x + 1.35651f) / (0.918711f * x - 3.24223f), 1.0f);
    EXPECT_EQ(cross.r, 1.0f);
    EXPECT_FLOAT_EQ(cross.g, (0.689955f * x * x + 734.616f * x + 1370.38f) / (1699.87f * x - 4625.69f));
    EXPECT_FLOAT_EQ(cross.b, (183.62f * x * x - 523.53f * x + 348.963f) / (78.8614f * x * x - 214.52f * x + 2848.82f));
}
} // namespace ColorTemperatureTests
