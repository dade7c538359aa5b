/*
 * Evaluates fitted polynomial ratios in thousands of kelvin, chosen per channel by the side of the
 * crossover, and clamps the results to 0..1.
 */
#include "Runtime/Math/ColorTemperature.h"

#include "Runtime/Math/FloatMath.h"

#include <algorithm>

namespace ColorTemperature
{
// In thousands of kelvin: where red stops being saturated and blue starts to be.
constexpr float kCrossover = 6.57f;
} // namespace ColorTemperature

ColorRGBAf ColorTemperatureToRGB(float kelvin)
{
    using ColorTemperature::kCrossover;
    const float x = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float x2 = x * x;

    float r, g, b;
    if (x < kCrossover)
    {
        r = 1.0f;
        g = (111.543f * x2 + 414.271f * x - 399.809f) / (84.7356f * x2 + 164.143f * x + 2779.24f);
    }
    else
    {
        // These denominators reach zero near x = 3.53 and x = 2.72, well below the crossover, so
        // this branch never divides by zero.
        r = (0.000633715f * x2 + 0.216422f * x + 1.35651f) / (0.918711f * x - 3.24223f);
        g = (0.689955f * x2 + 734.616f * x + 1370.38f) / (1699.87f * x - 4625.69f);
    }

    if (x > kCrossover)
        b = 1.0f;
    else
        b = (183.62f * x2 - 523.53f * x + 348.963f) / (78.8614f * x2 - 214.52f * x + 2848.82f);

    // The fits can overshoot slightly: at x = 6.57 red comes out near 1.004.
    return ColorRGBAf(Clamp01(r), Clamp01(g), Clamp01(b), 1.0f);
}
