#pragma once
// The constants shaders decode a texture's encoded HDR values with, by the texture's encoding kind
// (Texture::GetLightmapFormat): {scale, exponent, offset, alpha use}. Pure functions, any thread.
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

Vector4f GetHDRDecodeValues(int32_t kind, bool linear);
// The same scaled by an intensity: activeColorSpace 1 (linear rendering) takes the intensity
// through the sRGB-to-linear curve; textureLinear says the texture's data is sRGB in linear rendering.
Vector4f GetHDRDecodeValuesWithIntensity(int32_t kind, bool textureLinear, int32_t activeColorSpace, float intensity);
// The sRGB-to-linear curve the intensity follows, with values above 1 raised to 2.2.
float GammaToLinearForIntensity(float value);
