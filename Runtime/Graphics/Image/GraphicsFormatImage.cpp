/*
 * Converts uncompressed images between graphics formats by mapping each to a texture-format layout
 * and letting the blitter convert row by row. Pixels are tightly packed on both sides, and depth
 * slices follow one another without gaps.
 */
#include "Runtime/Graphics/Image/GraphicsFormatImage.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/BlitterConverters.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <cstring>

namespace GraphicsFormatImageCpp
{
// The texture-format layout of an uncompressed graphics format; 0 when it has none.
int32_t LayoutOf(int32_t format)
{
    if (!IsValidGraphicsFormat(format) || IsCompressedFormat(format))
        return 0;
    const int32_t layout = GetLegacyTextureFormat(format);
    // A layout whose pixel size differs from the graphics format's would make the row offsets
    // wrong, so it counts as no layout.
    if (layout == 0 || GetTextureFormatBytesPerPixel(layout) != GetGraphicsFormatDesc(format).blockBytes)
        return 0;
    return layout;
}
} // namespace GraphicsFormatImageCpp

bool CanConvertGraphicsFormatImage(int32_t srcFormat, int32_t dstFormat)
{
    using namespace GraphicsFormatImageCpp;
    // Checks only that both sides have a layout; whether the blitter can convert the pair is found
    // out in ConvertGraphicsFormatImage.
    return LayoutOf(srcFormat) != 0 && LayoutOf(dstFormat) != 0;
}

bool ConvertGraphicsFormatImage(int32_t srcFormat, const void* src, int32_t dstFormat, void* dst, int32_t width,
                                int32_t height, int32_t depth)
{
    using namespace GraphicsFormatImageCpp;
    const int32_t srcLayout = LayoutOf(srcFormat);
    const int32_t dstLayout = LayoutOf(dstFormat);
    if (srcLayout == 0 || dstLayout == 0 || width <= 0 || height <= 0 || depth <= 0)
        return false;
    const int32_t srcBytes = GetTextureFormatBytesPerPixel(srcLayout);
    const int32_t dstBytes = GetTextureFormatBytesPerPixel(dstLayout);
    BlitterRowJob job;
    job.count = static_cast<uint32_t>(width);
    job.srcWidth = static_cast<uint32_t>(width);
    job.srcBytesPerPixel = static_cast<uint8_t>(srcBytes);
    job.dstBytesPerPixel = static_cast<uint8_t>(dstBytes);
    job.xStep = 0x10000;
    const uint8_t* from = static_cast<const uint8_t*>(src);
    // Slices are handled as extra rows: height 4 and depth 3 make 12. The 64-bit type also keeps
    // the byte offsets below from overflowing 32 bits.
    const int64_t rows = static_cast<int64_t>(height) * depth;
    // Formats that share a layout are copied unchanged, with no conversion looked up. The two
    // buffers must not overlap.
    if (srcLayout == dstLayout)
    {
        memcpy(dst, src, static_cast<size_t>(rows) * width * srcBytes);
        return true;
    }
    BlitterConversion conversion = BlitterGetConversion(srcLayout, dstLayout);
    QUARN_FAIL_RETURN_IF(
        !conversion.IsValid(), false,
        Format("Remapping between formats %d -> %d is not supported", srcLayout, dstLayout).c_str());
    uint8_t* to = static_cast<uint8_t*>(dst);
    for (int64_t row = 0; row < rows; ++row)
    {
        // Both source pointers name the same row, as each output row comes from exactly one input
        // row. Only the pointers change between rows.
        job.src0 = job.src1 = from + row * width * srcBytes;
        job.dst = to + row * width * dstBytes;
        BlitterConvertRow(conversion, job);
    }
    return true;
}
