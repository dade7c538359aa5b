#pragma once
// Whole images converted between graphics formats through the blitter's conversions (BlitterConverters.h):
// each format's texture-format layout, row by row. Compressed formats and formats without a
// texture-format layout have no conversion here.
//
// Threads: any; one call on one thread.
#include <cstdint>

// True when both formats have a texture-format layout the row converter joins.
bool CanConvertGraphicsFormatImage(int32_t srcFormat, int32_t dstFormat);
// Converts width x height x depth pixels, tightly packed, from src into dst (sized for dstFormat);
// false, with nothing written, when the pair has no conversion.
bool ConvertGraphicsFormatImage(int32_t srcFormat, const void* src, int32_t dstFormat, void* dst, int32_t width,
                                int32_t height, int32_t depth);
