#include "Runtime/Math/GammaCurves.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace GammaCurves
{
// 1/2.4 and 1/2.2 as the float bit patterns the curves were tuned with (1/2.4 rounds up here).
const float kInverseSrgbExponent = std::bit_cast<float>(0x3ED55556u);
const float kInverseHdrExponent = std::bit_cast<float>(0x3EE8BA2Fu);
} // namespace GammaCurves

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;  // the linear toe; negative values take it too
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);  // above 1, or NaN
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return std::pow(value, GammaCurves::kInverseSrgbExponent) * 1.055f + -0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, GammaCurves::kInverseHdrExponent);  // above 1, or NaN
}
