#pragma once
// Single pixels of CPU images read and written as float colours, one coder per texture format:
// 8-bit channels scale by 255, packed 16-bit formats by their channel widths, half and float
// formats store their channels as they are (missing colour channels read as 1, as the texture
// pixel API gives them). Compressed and unknown formats are refused with "Unsupported
// TextureFormat(%d) for GetPixel operations." (reads give white) or "... for SetPixel operations."
// (the pixel is left alone). Any thread, on images its caller owns.
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>

// Whether GetPixelRGBAf and SetPixelRGBAf code the format.
bool IsPixelAccessFormat(int32_t format);
ColorRGBAf GetPixelRGBAf(const ImageReference& image, int32_t x, int32_t y);
void SetPixelRGBAf(const ImageReference& image, int32_t x, int32_t y, const ColorRGBAf& color);
// The float colour's 8-bit channels: round(clamp(v, 0, 1) x 255), NaN giving 0.
uint8_t FloatToUNorm8(float value);

// A pixel of a whole 2D image (x and y clamped into it): uncompressed formats directly, ASTC by
// decompressing the one block that holds the pixel; other compressed formats are refused as above.
ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y);
