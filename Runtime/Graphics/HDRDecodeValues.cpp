/*
 * Picks shader decode constants by encoding kind and colour space; the intensity variant folds a
 * brightness factor into the scale, through the gamma curve where linear values are wanted.
 */
#include "Runtime/Graphics/HDRDecodeValues.h"

#include <cmath>

namespace HDRDecodeValuesCpp
{
constexpr float kTwoToGamma = 4.594794f;  // 2 raised to 2.2
constexpr float kFiveToGamma = 34.493244f; // 5 raised to 2.2
constexpr int32_t kLinearColorSpace = 1;

bool IsDoubleLDR(int32_t kind)
{
    return kind == 1 || kind == 7;
}

bool IsRGBM(int32_t kind)
{
    return kind == 2 || kind == 5 || kind == 9;
}
} // namespace HDRDecodeValuesCpp

float GammaToLinearForIntensity(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    // An input of 2 gives about 4.5948, which matches kTwoToGamma, so an intensity of 1 yields the
    // same double-LDR scale as GetHDRDecodeValues.
    return std::pow(value, 2.2f);
}

Vector4f GetHDRDecodeValues(int32_t kind, bool linear)
{
    using namespace HDRDecodeValuesCpp;
    if (IsDoubleLDR(kind))
        return linear ? Vector4f(kTwoToGamma, 1.0f, 0.0f, 0.0f) : Vector4f(2.0f, 1.0f, 0.0f, 0.0f);
    if (IsRGBM(kind))
        return linear ? Vector4f(kFiveToGamma, 2.2f, 0.0f, 1.0f) : Vector4f(5.0f, 1.0f, 0.0f, 1.0f);
    if (kind == 4)
        return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

Vector4f GetHDRDecodeValuesWithIntensity(int32_t kind, bool textureLinear, int32_t activeColorSpace, float intensity)
{
    using namespace HDRDecodeValuesCpp;
    const float active = activeColorSpace == kLinearColorSpace ? GammaToLinearForIntensity(intensity) : intensity;
    if (kind == 0)
        return Vector4f(active, 1.0f, 0.0f, 0.0f);
    // Doubling comes before the curve: intensity 0.25 becomes 0.5 and then about 0.214, not twice
    // the curve of 0.25.
    if (IsDoubleLDR(kind))
        return Vector4f(textureLinear ? GammaToLinearForIntensity(2.0f * intensity) : 2.0f * intensity, 1.0f, 0.0f,
                        0.0f);
    // An intensity of 2 with linear texture data gives 4.5948 * 34.4932, about 158.5, the same as
    // 10 raised to 2.2.
    if (IsRGBM(kind))
        return textureLinear ? Vector4f(GammaToLinearForIntensity(intensity) * kFiveToGamma, 2.2f, 0.0f, 1.0f)
                             : Vector4f(active * 5.0f, 1.0f, 0.0f, 1.0f);
    // Intensity has no effect on kind 4 or on the kinds that reach the last line.
    if (kind == 4)
        return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}
