#pragma once
// Resizes a CPU image into another one row at a time, changing the pixel format on the way when the
// formats differ: the scaling runs in a working format (the source's, or the wider image's for
// nearest sampling, or the first of a preference list, falling back to 8-bit ARGB where no kernel
// exists), with source rows converted into it once each and destination rows converted out of it.
// Any thread, one image pair per call.
#include "Runtime/Graphics/Image/ImageRowJob.h"

#include <cstdint>

enum ImageFilter : int32_t
{
    kImageFilterNone = 0, // conversion only; the sizes must be equal
    kImageFilterNearest = 1,
    kImageFilterBilinear = 2,
};

// False, with an error naming the problem, for images it cannot scale: sizes of 65536 or more
// (the 16.16 positions would overflow), negative sizes, missing pixels, rows shorter than their
// pixels, unknown formats, different sizes without a filter, formats with no conversion path.
// The destination is untouched then.
bool ScaleImage(const ImageReference& src, const ImageReference& dst, ImageFilter filter);

// The working format ScaleImage chooses for a format pair and filter (exposed for tests).
int32_t ChooseScalingWorkingFormat(int32_t srcFormat, int32_t dstFormat, int32_t srcWidth, int32_t dstWidth,
                                   ImageFilter filter);
