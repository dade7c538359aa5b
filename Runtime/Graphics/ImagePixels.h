#pragma once
// Single pixels of CPU images read and written as float colours, one coder per texture format:
// 8-bit channels scale by 255, packed 16-bit formats by their channel widths, half and float
// formats store their channels as they are (missing colour channels read as 1, as the texture
// pixel API gives them). Compressed and unknown formats are refused with "Unsupported
// TextureFormat(%d) for GetPixel operations." (reads give white) or "... for SetPixel operations."
// (the pixel is left alone). Any thread, on images its caller owns.
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>

// Whether GetPixelRGBAf and SetPixelRGBAf code the format.
bool IsPixelAccessFormat(int32_t format);
ColorRGBAf GetPixelRGBAf(const ImageReference& image, int32_t x, int32_t y);
void SetPixelRGBAf(const ImageReference& image, int32_t x, int32_t y, const ColorRGBAf& color);
// The float colour's 8-bit channels: round(clamp(v, 0, 1) x 255), NaN giving 0.
uint8_t FloatToUNorm8(float value);

// A pixel of a whole 2D image (x and y clamped into it): uncompressed formats directly, the readable
// compressed formats (ETC, ETC2, EAC, ASTC) by decompressing the one block that holds the pixel;
// other formats are refused as above.
ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y);

// Coordinates of the addressed forms: clamped into [0, size - 1] (0 for an empty axis), or repeated
// (positive modulo).
int32_t AddressImageCoordinate(int32_t coordinate, int32_t size, bool clamp);
ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clampX,
                         bool clampY, int32_t x, int32_t y);
void SetImagePixel(const ImageReference& image, int32_t x, int32_t y, bool clampX, bool clampY,
                   const ColorRGBAf& color);
// Bilinear at (u x width, v x height) with no half-pixel offset: u = 0 is exactly pixel 0.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clampX,
                                 bool clampY, float u, float v);

// Rectangles, row-major from the lowest row: reads of the decodable uncompressed formats and of the
// readable compressed ones (decompressing only the blocks that cover the rectangle; PVRTC only as a
// whole image), writes of the encodable uncompressed formats. False, after an error naming the
// problem ("Width and height must be positive", the bounds, the format), and nothing written.
bool GetImagePixelBlock(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                        int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out);
bool GetImagePixelBlock32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                          int32_t blockWidth, int32_t blockHeight, ColorRGBA32* out);
bool SetImagePixelBlock(uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                        int32_t blockWidth, int32_t blockHeight, int32_t arraySize, const ColorRGBAf* colors);
