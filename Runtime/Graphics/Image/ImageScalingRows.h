#pragma once
// The row kernels of the image scaler: nearest-pixel kernels by pixel size and bilinear kernels by
// pixel layout, each filling one destination row from one (nearest) or two (bilinear) source rows
// at 16.16 fixed-point positions. Integer kernels truncate; float kernels blend in float.
// Pure functions over the row job; any thread.
#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <cstdint>

// The nearest kernel for the format's bytes per pixel (1 to 4), or an invalid function.
BlitterConverterEntry NearestRowFunction(int32_t format);
// The integer bilinear kernel of the format, or an invalid function for formats without one.
BlitterConverterEntry BilinearRowFunction(int32_t format);

// The float bilinear kernels, run by the blitter's float path with yWeightFloat.
enum class FloatBilinearLayout
{
    Float1,
    Float2,
    Float3,
    Float4,
    Half1,
    Half2,
    Half4,
    RGB9e5,
};
BlitterConverterEntry FloatBilinearRowFunction(FloatBilinearLayout layout);
