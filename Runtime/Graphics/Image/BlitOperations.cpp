/*
 * Copies, converts, scales, flips and clears pixels through image references, working on memory
 * that the callers own. BlitterBlit is the centre: from the two formats, the two sizes and the
 * mode it picks a plain row copy, a format conversion, an integer scaling or the floating-point
 * path, and the offset and flipped forms reach it by handing over adjusted views. A flipped source
 * is a view with a negative row pitch, so row addresses are computed in signed arithmetic. The
 * floating-point path filters within one format and converts before or after that through a
 * temporary image.
 */
#include "Runtime/Graphics/Image/BlitOperations.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/BlitterConverters.h"
#include "Runtime/Graphics/Image/BlitterFormats.h"
#include "Runtime/Graphics/Image/ImageScalingRows.h"
#include "Runtime/Graphics/Image/ScaleImage.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace BlitOperationsDetail
{
bool IsEmpty(const ImageReference& image)
{
    return image.width <= 0 || image.height <= 0 || image.data == nullptr;
}

bool SizesDiffer(const ImageReference& src, const ImageReference& dst)
{
    return src.width != dst.width || src.height != dst.height;
}

// Copy and unknown mode values never scale, and equal sizes need no scaling in either mode; those
// cases end as a copy or a conversion of the overlapping region.
bool WantsScaling(const ImageReference& src, const ImageReference& dst, int32_t mode)
{
    return SizesDiffer(src, dst) && (mode == kBlitModePoint || mode == kBlitModeBilinear);
}

// The same pixels read from the last row up.
ImageReference BottomUp(const ImageReference& image)
{
    ImageReference view = image;
    // An empty image may have no pixels to offset, so its pointer stays as it is. With 4 rows of
    // pitch 64 the view starts at byte 192 and steps by -64.
    if (!IsEmpty(image))
        view.data = image.data + static_cast<ptrdiff_t>(image.height - 1) * image.rowPitch;
    view.rowPitch = -image.rowPitch;
    return view;
}

BlitterConverterEntry FloatKernelFor(int32_t format)
{
    switch (format)
    {
    case kTexFormatRFloat:
        return FloatBilinearRowFunction(FloatBilinearLayout::Float1);
    case kTexFormatRGFloat:
        return FloatBilinearRowFunction(FloatBilinearLayout::Float2);
    case kTexFormatRGBFloat:
        return FloatBilinearRowFunction(FloatBilinearLayout::Float3);
    // Both four-channel orders share one kernel, since a blend that treats the channels alike does
    // not depend on their order.
    case kTexFormatRGBAFloat:
    case kTexFormatARGBFloat:
        return FloatBilinearRowFunction(FloatBilinearLayout::Float4);
    case kTexFormatRHalf:
        return FloatBilinearRowFunction(FloatBilinearLayout::Half1);
    case kTexFormatRGHalf:
        return FloatBilinearRowFunction(FloatBilinearLayout::Half2);
    case kTexFormatRGBAHalf:
        return FloatBilinearRowFunction(FloatBilinearLayout::Half4);
    case kTexFormatRGB9e5Float:
        return FloatBilinearRowFunction(FloatBilinearLayout::RGB9e5);
    // An entry without a routine, which BlitterScaleBilinear tests for before it touches a row.
    default:
        return BlitterConverterEntry();
    }
}

// An owned image for one call of the floating-point path.
struct TemporaryImage
{
    // Rows are tight, so the pitch is the pixel size times the width. The pixels start
    // uninitialised, and the destructor releases them when the blit leaves its block.
    TemporaryImage(int32_t format, int32_t width, int32_t height)
    {
        const uint32_t bytes = GetPixelFormatDesc(format).BytesPerPixel();
        image = ImageReference{format, width, height, static_cast<int32_t>(bytes) * width, nullptr};
        image.data = static_cast<uint8_t*>(
            QUARN_MALLOC(kMemTempAlloc, static_cast<size_t>(image.rowPitch) * static_cast<size_t>(height)));
    }
    ~TemporaryImage() { QUARN_FREE(kMemTempAlloc, image.data); }
    TemporaryImage(const TemporaryImage&) = delete;
    TemporaryImage& operator=(const TemporaryImage&) = delete;

    ImageReference image;
};

// Aligns the top bit of an 8-bit value with the top bit of the channel, and the mask cuts off what
// falls below it. Five bits at shift 11 give top 16, so 255 becomes 0xFF00 and then 0xF800; four
// bits at shift 0 give top 4, so 0xAB becomes 0x0A. The value is truncated, not rounded.
uint32_t PlaceChannel(uint32_t value8, uint32_t bits, uint32_t shift, uint32_t mask)
{
    if (bits == 0)
        return 0;
    const uint32_t top = shift + bits;
    const uint64_t placed = top >= 8 ? static_cast<uint64_t>(value8) << (top - 8) : value8 >> (8 - top);
    return static_cast<uint32_t>(placed) & mask;
}

// Bits outside writeMask keep their old value, which is why each pixel is read before it is
// written. Value and mask are in the pixel's own layout, as BlitterClear builds them.
template <int Bytes> void ClearRows(const ImageReference& image, uint32_t value, uint32_t writeMask)
{
    const uint32_t keep = ~writeMask;
    const uint32_t set = value & writeMask;
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.data + static_cast<ptrdiff_t>(y) * image.rowPitch;
        for (int32_t x = 0; x < image.width; ++x, p += Bytes)
        {
            uint32_t pixel = 0;
            // Copying exactly Bytes bytes keeps a 3-byte pixel from touching its neighbour and
            // needs no alignment.
            memcpy(&pixel, p, Bytes);
            pixel = (pixel & keep) | set;
            memcpy(p, &pixel, Bytes);
        }
    }
}

// Swaps through a small stack buffer, so no heap row is needed: 600 bytes go as 256, 256 and 88.
// The two rows must not overlap.
void SwapRows(uint8_t* a, uint8_t* b, size_t bytes)
{
    uint8_t chunk[256];
    while (bytes > 0)
    {
        const size_t n = std::min(bytes, sizeof(chunk));
        memcpy(chunk, a, n);
        memcpy(a, b, n);
        memcpy(b, chunk, n);
        a += n;
        b += n;
        bytes -= n;
    }
}
} // namespace BlitOperationsDetail

void BlitterBilinearSteps(uint32_t srcSize, uint32_t dstSize, uint32_t& start, uint32_t& step)
{
    if (dstSize == 0)
    {
        start = step = 0;
        return;
    }
    if (dstSize < srcSize)
    {
        // Reducing 4 pixels to 2 gives step 131072 (2.0) and start 32768 (0.5), so the samples at
        // 0.5 and 2.5 blend pixels 0 with 1 and 2 with 3 equally. The step is at least 65536 here,
        // so the subtraction cannot go below zero.
        step = srcSize * 65536u / dstSize;
        start = step / 2 - 32768u;
        return;
    }
    // Enlarging spreads the source's size - 1 intervals over the destination's size - 1. From 2 to
    // 4 pixels the step is 65536 / 3 = 21845, and the last sample lands at 65535, a hair before
    // pixel 1, because the division rounds down. A single destination pixel divides by 1 instead
    // of 0.
    step = (srcSize * 65536u - 65536u) / (dstSize > 1 ? dstSize - 1 : 1);
    start = 0;
}

void BlitterBlit(const ImageReference& src, const ImageReference& dst, int32_t mode)
{
    using namespace BlitOperationsDetail;
    BlitterEnsureTables();
    if (IsEmpty(src) || IsEmpty(dst))
        return;
    const bool scale = WantsScaling(src, dst, mode);
    if (scale || src.format != dst.format)
    {
        // One floating-point side is enough for this path, and it must be tested first because the
        // scaling and remapping below it are chosen without looking at the formats again.
        if (IsFloatPixelFormat(src.format) || IsFloatPixelFormat(dst.format))
            BlitterBlitFloat(src, dst, mode);
        else if (scale)
            ScaleImage(src, dst, mode == kBlitModePoint ? kImageFilterNearest : kImageFilterBilinear);
        else
            BlitterRemap(src, dst);
        return;
    }
    // Same format and no scaling: bytes move unchanged. Rows are copied one by one because the
    // pitches may differ or be negative, and row padding is left alone. The two regions must not
    // overlap, as memcpy requires.
    const int32_t rows = std::min(src.height, dst.height);
    const size_t rowBytes =
        static_cast<size_t>(std::min(src.width, dst.width)) * GetPixelFormatDesc(src.format).BytesPerPixel();
    for (int32_t row = 0; row < rows; ++row)
        memcpy(dst.data + static_cast<ptrdiff_t>(row) * dst.rowPitch,
               src.data + static_cast<ptrdiff_t>(row) * src.rowPitch, rowBytes);
}

void BlitterBlitFlipped(const ImageReference& src, const ImageReference& dst, int32_t mode)
{
    BlitterBlit(BlitOperationsDetail::BottomUp(src), dst, mode);
}

void BlitterBlitFloat(const ImageReference& src, const ImageReference& dst, int32_t mode)
{
    using namespace BlitOperationsDetail;
    if (IsEmpty(src) || IsEmpty(dst))
        return;
    const bool scale = WantsScaling(src, dst, mode);
    const bool srcFloat = IsFloatPixelFormat(src.format);
    const bool dstFloat = IsFloatPixelFormat(dst.format);
    // Equal sizes or copy mode leave just a conversion of the overlap, whatever the two formats
    // are.
    if (!scale)
    {
        BlitterRemap(src, dst);
        return;
    }
    if (srcFloat && dstFloat)
    {
        BlitterScaleBilinear(src, dst);
    }
    else if (srcFloat)
    {
        // Filtering comes first, while the values are still floating-point, and the scaled result
        // is converted afterwards. The temporary image therefore has the destination's size in the
        // source's format.
        TemporaryImage scaled(src.format, dst.width, dst.height);
        BlitterScaleBilinear(src, scaled.image);
        BlitterRemap(scaled.image, dst);
    }
    else if (dstFloat)
    {
        // The mirrored order: the integer source is converted at its own size, so that the filter
        // again runs on floating-point values.
        TemporaryImage converted(dst.format, src.width, src.height);
        BlitterRemap(src, converted.image);
        BlitterScaleBilinear(converted.image, dst);
    }
    else
    {
        ScaleImage(src, dst, mode == kBlitModePoint ? kImageFilterNearest : kImageFilterBilinear);
    }
}

void BlitterScaleBilinear(const ImageReference& src, const ImageReference& dst)
{
    using namespace BlitOperationsDetail;
    // The kernel reads and writes one format, so the pair must match. This test precedes the one
    // for empty images, so a mismatch is logged for those too.
    QUARN_LOG_RETURN_VOID_IF(src.format != dst.format, kModeError,
                             "Bilinear floating-point blitter is not supported for different pixel formats",
                             "BlitterScaleBilinear", __LINE__);
    if (IsEmpty(src) || IsEmpty(dst))
        return;
    const BlitterConverterEntry kernel = FloatKernelFor(src.format);
    QUARN_FAIL_RETURN_VOID_IF(!kernel.IsValid(), "BlitterScaleBilinear: the format has no floating-point kernel");
    const uint32_t bytes = GetPixelFormatDesc(src.format).BytesPerPixel();
    BlitterRowJob job;
    // The horizontal sampling is the same for every row and is set once; the vertical position
    // advances in the loop.
    BlitterBilinearSteps(static_cast<uint32_t>(src.width), static_cast<uint32_t>(dst.width), job.x, job.xStep);
    uint32_t y = 0, yStep = 0;
    BlitterBilinearSteps(static_cast<uint32_t>(src.height), static_cast<uint32_t>(dst.height), y, yStep);
    job.count = static_cast<uint32_t>(dst.width);
    job.srcWidth = static_cast<uint32_t>(src.width);
    job.srcBytesPerPixel = static_cast<uint8_t>(bytes);
    job.dstBytesPerPixel = static_cast<uint8_t>(bytes);
    for (int32_t row = 0; row < dst.height; ++row, y += yStep)
    {
        // The upper 16 bits select the source row and the lower 16 are the weight of the row after
        // it: y = 98304 is row 1 with weight 0.5.
        const int32_t r = std::min(static_cast<int32_t>(y >> 16), src.height - 1);
        job.src0 = src.data + static_cast<ptrdiff_t>(r) * src.rowPitch;
        // The last row has no successor and is blended with itself, so nothing past the image is
        // read.
        job.src1 = r == src.height - 1 ? job.src0 : job.src0 + src.rowPitch;
        job.yWeight = y & 0xFFFFu;
        job.yWeightFloat = static_cast<float>(y & 0xFFFFu) / 65536.0f;
        job.dst = dst.data + static_cast<ptrdiff_t>(row) * dst.rowPitch;
        kernel.scalar(job, kernel.data);
    }
}

void BlitterIntersectRect(BlitterRect& a, const BlitterRect& b)
{
    // The far edges are summed in 64 bits, so a large offset plus a size cannot overflow. {0, 0,
    // 100, 100} with {-20, 90, 50, 50} gives {0, 90, 30, 10}. For disjoint rectangles a size
    // becomes 0 and the origin has no meaning.
    const int64_t x0 = std::max(a.x, b.x);
    const int64_t y0 = std::max(a.y, b.y);
    const int64_t x1 = std::min(static_cast<int64_t>(a.x) + a.width, static_cast<int64_t>(b.x) + b.width);
    const int64_t y1 = std::min(static_cast<int64_t>(a.y) + a.height, static_cast<int64_t>(b.y) + b.height);
    a.x = static_cast<int32_t>(x0);
    a.y = static_cast<int32_t>(y0);
    a.width = static_cast<int32_t>(std::max<int64_t>(0, x1 - x0));
    a.height = static_cast<int32_t>(std::max<int64_t>(0, y1 - y0));
}

void BlitterBlitAt(const ImageReference& src, const ImageReference& dst, int32_t x, int32_t y)
{
    using namespace BlitOperationsDetail;
    if (IsEmpty(src) || IsEmpty(dst))
        return;
    // The region is in destination coordinates; subtracting (x, y) from its origin gives the
    // matching source pixel. A 10-pixel-wide source at x = -3 on an 8-pixel-wide destination
    // leaves columns 0 to 6, read from source column 3 on.
    BlitterRect region{0, 0, dst.width, dst.height};
    BlitterIntersectRect(region, BlitterRect{x, y, src.width, src.height});
    if (region.width == 0 || region.height == 0)
        return;
    const ptrdiff_t srcBytes = GetPixelFormatDesc(src.format).BytesPerPixel();
    const ptrdiff_t dstBytes = GetPixelFormatDesc(dst.format).BytesPerPixel();
    const ImageReference srcView{src.format, region.width, region.height, src.rowPitch,
                                 src.data + static_cast<ptrdiff_t>(region.y - y) * src.rowPitch +
                                     static_cast<ptrdiff_t>(region.x - x) * srcBytes};
    const ImageReference dstView{dst.format, region.width, region.height, dst.rowPitch,
                                 dst.data + static_cast<ptrdiff_t>(region.y) * dst.rowPitch +
                                     static_cast<ptrdiff_t>(region.x) * dstBytes};
    // Both views have the region's size, so copy mode covers them entirely.
    BlitterBlit(srcView, dstView, kBlitModeCopy);
}

void BlitterBlitAtFlipped(const ImageReference& src, const ImageReference& dst, int32_t x, int32_t y)
{
    // Clipping happens on the bottom-up view, so rows cut off at the destination's top are the
    // source's lowest ones.
    BlitterBlitAt(BlitOperationsDetail::BottomUp(src), dst, x, y);
}

void BlitterFlipVertical(const ImageReference& image)
{
    using namespace BlitOperationsDetail;
    if (image.width <= 0 || image.height < 2 || image.data == nullptr)
        return;
    const PixelFormatDesc& desc = GetPixelFormatDesc(image.format);
    const uint32_t bytes = desc.BytesPerPixel();
    // Half and float pixels move in whole elements; integer ones of 1 to 4 bytes as they are.
    const bool movable = desc.IsHalf() || desc.IsFloat() || (bytes >= 1 && bytes <= 4);
    if (!movable)
        return;
    const size_t rowBytes = static_cast<size_t>(image.width) * bytes;
    uint8_t* upper = image.data;
    uint8_t* lower = image.data + static_cast<ptrdiff_t>(image.height - 1) * image.rowPitch;
    // The two rows meet in the middle; with an odd height the centre row stays where it is.
    // Padding beyond the pixels is not swapped.
    for (int32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
    {
        SwapRows(upper, lower, rowBytes);
        upper += image.rowPitch;
        lower -= image.rowPitch;
    }
}

void BlitterClear(const ImageReference& image, uint32_t colorRGBA, uint32_t channelMask)
{
    using namespace BlitOperationsDetail;
    QUARN_LOG_RETURN_VOID_IF(IsFloatPixelFormat(image.format), kModeError,
                             "Clearing float images not supported in player", "BlitterClear", __LINE__);
    if (IsEmpty(image))
        return;
    const PixelFormatDesc& desc = GetPixelFormatDesc(image.format);
    const uint32_t r = colorRGBA & 0xFFu, g = (colorRGBA >> 8) & 0xFFu, b = (colorRGBA >> 16) & 0xFFu,
                   a = colorRGBA >> 24;
    // The colour is packed once into the image's own pixel layout. Channels the format lacks have
    // no bits and contribute 0.
    const uint32_t value = PlaceChannel(r, desc.RedBits(), desc.RedShift(), desc.redMask) |
                           PlaceChannel(g, desc.GreenBits(), desc.GreenShift(), desc.greenMask) |
                           PlaceChannel(b, desc.BlueBits(), desc.BlueShift(), desc.blueMask) |
                           PlaceChannel(a, desc.AlphaBits(), desc.AlphaShift(), desc.alphaMask);
    // Without a channel bit in the mask this stays 0, and the pixels are rewritten with their own
    // values.
    uint32_t writeMask = 0;
    if ((channelMask & kBlitClearColor) != 0)
        writeMask |= desc.redMask | desc.greenMask | desc.blueMask;
    if ((channelMask & kBlitClearAlpha) != 0)
        writeMask |= desc.alphaMask;
    switch (desc.BytesPerPixel())
    {
    case 1:
        ClearRows<1>(image, value, writeMask);
        break;
    case 2:
        ClearRows<2>(image, value, writeMask);
        break;
    case 3:
        ClearRows<3>(image, value, writeMask);
        break;
    case 4:
        ClearRows<4>(image, value, writeMask);
        break;
    default:
        break;
    }
}
