/*
 * Extracts one mip of one image from texture memory and blits it into a destination of another
 * size or format. Both public forms of ExtractTextureMip end in the one taking a view. It sends
 * crunched data through ExtractCrunched, which unpacks it and calls back with a plain view, then
 * picks the level, decodes it if compressed, blits it and, in copy mode, pads the border.
 * Temporary buffers are released before returning, and nothing is shared between calls.
 */
#include "Runtime/Graphics/TextureImageData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/CrunchUnpack.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace TextureImageDataCpp
{
// The smallest power of two not below value: 5 gives 3, 8 gives 3, and 0 and 1 give 0. The bound
// of 31 keeps the shift within the 32-bit type, where a shift by 32 would be undefined.
int32_t CeilLog2(uint32_t value)
{
    int32_t log = 0;
    while (log < 31 && (1u << log) < value)
        ++log;
    return log;
}

// 5 becomes (5 + 3) / 4 * 4 = 8, while 4 stays 4.
int32_t RoundUpTo4(int32_t value)
{
    return (value + 3) / 4 * 4;
}

// Unpacks the crunched source into a temporary view and extracts from that.
bool ExtractCrunched(const TextureImageView& source, const ImageReference& dst, int32_t blitMode, bool matchMip,
                     int32_t image)
{
    // A crunched image size is the whole container's.
    uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(source.imageSize, UINT32_MAX));
    int32_t format = GetUncrunchedTextureFormat(source.format);
    uint8_t* unpacked = source.data == nullptr
                            ? nullptr
                            : UnpackCrunchTexture(source.data, size, format, std::max(source.mipCount, 1), source.width,
                                                  source.height, source.imageCount, kMemTempAlloc, 0);
    QUARN_FAIL_RETURN_IF(unpacked == nullptr, false, "Decrunching failed.");
    TextureImageView decrunched = source;
    decrunched.data = unpacked;
    decrunched.format = format;
    // GetImageReference steps from image to image by imageSize, so the view needs one image's
    // share, not the total. With no images the division is skipped, and the image test in
    // ExtractTextureMip then refuses the call.
    decrunched.imageSize = source.imageCount > 0 ? size / static_cast<uint32_t>(source.imageCount) : 0;
    const bool result = ExtractTextureMip(decrunched, dst, blitMode, matchMip, image);
    // Released after the extraction, since the view points into this block. The result is held
    // back so that failures release it too.
    QUARN_FREE(kMemTempAlloc, unpacked);
    return result;
}
} // namespace TextureImageDataCpp

// image and mip are not tested here, so the caller must keep them in range. Null data gives a null
// pixel pointer rather than an offset from null.
ImageReference TextureImageView::GetImageReference(int32_t image, int32_t mip) const
{
    // Sides stop at 1 once the shift runs out: a 256 x 64 image at mip 7 is 2 x 1.
    const int32_t w = std::max(1, width >> mip), h = std::max(1, height >> mip);
    const uint8_t* pixels = data == nullptr ? nullptr
                                            : data + static_cast<size_t>(imageSize) * image +
                                                  CalculateImageMipMapSize(width, height, format, mip);
    return ImageReference{format, w, h, GetTextureFormatRowBytes(w, format), const_cast<uint8_t*>(pixels)};
}

// From 1024 x 512 to 100 x 100 the logs are 10 and 9 against 7 and 7, so the larger difference, 3,
// wins and selects the 128 x 64 level. A destination larger than the source gives 0. The result
// may exceed the mips present, so the caller clamps it.
int32_t GetMipLevelForSize(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight)
{
    using namespace TextureImageDataCpp;
    auto log = [](int32_t v) { return CeilLog2(static_cast<uint32_t>(std::max(v, 1))); };
    return std::max({0, log(srcWidth) - log(dstWidth), log(srcHeight) - log(dstHeight)});
}

void PadImageBorder(const ImageReference& image, int32_t copiedWidth, int32_t copiedHeight)
{
    const int32_t bytesPerPixel = GetTextureFormatBytesPerPixel(image.format);
    // Formats without a whole number of bytes per pixel report 0 and cannot be padded pixel by
    // pixel.
    if (image.data == nullptr || copiedWidth <= 0 || copiedHeight <= 0 || bytesPerPixel == 0)
        return;
    copiedWidth = std::min(copiedWidth, image.width);
    copiedHeight = std::min(copiedHeight, image.height);
    // Covers the pixels of a row and not its pitch, so bytes between the row's end and the next
    // row stay untouched.
    const size_t rowBytes = static_cast<size_t>(image.width) * bytesPerPixel;
    for (int32_t y = 0; y < copiedHeight; ++y)
    {
        uint8_t* row = image.data + static_cast<ptrdiff_t>(image.rowPitch) * y;
        const uint8_t* last = row + static_cast<size_t>(copiedWidth - 1) * bytesPerPixel;
        // In an image 8 wide with 5 columns copied, columns 5, 6 and 7 receive the pixel of column
        // 4.
        for (int32_t x = copiedWidth; x < image.width; ++x)
            memcpy(row + static_cast<size_t>(x) * bytesPerPixel, last, bytesPerPixel);
    }
    // Taken after the columns are filled, so the copied row is complete to its right end and the
    // corner is covered as well.
    const uint8_t* lastRow = image.data + static_cast<ptrdiff_t>(image.rowPitch) * (copiedHeight - 1);
    for (int32_t y = copiedHeight; y < image.height; ++y)
        memcpy(image.data + static_cast<ptrdiff_t>(image.rowPitch) * y, lastRow, rowBytes);
}

int32_t GetDecompressedTextureFormat(int32_t format)
{
    return IsHDRASTCTextureFormat(format) ? kTexFormatRGBAFloat : kTexFormatRGBA32;
}

bool ExtractTextureMip(const TextureImageView& source, const ImageReference& dst, int32_t blitMode, bool matchMip,
                       int32_t image)
{
    using namespace TextureImageDataCpp;
    if (IsCrunchedTextureFormat(source.format))
        return ExtractCrunched(source, dst, blitMode, matchMip, image);
    // Crunched sources reach this test on the second call, with their unpacked view.
    QUARN_FAIL_RETURN_IF(source.data == nullptr || image < 0 || image >= source.imageCount, false,
                         "ExtractTextureMip: the source has no such image");
    int32_t mip = matchMip ? GetMipLevelForSize(source.width, source.height, dst.width, dst.height) : 0;
    // Keeps the level inside the chain; a mip count of 0 is treated as 1.
    mip = std::clamp(mip, 0, std::max(source.mipCount, 1) - 1);
    ImageReference level = source.GetImageReference(image, mip);
    uint8_t* decoded = nullptr;
    if (IsCompressedTextureFormat(source.format))
    {
        const int32_t format = GetDecompressedTextureFormat(source.format);
        // The decoder is given sides that are multiples of 4. A 6 x 5 level decodes into 8 x 8
        // pixels, which in RGBA32 is 32 bytes a row and 256 in all.
        const int32_t paddedWidth = RoundUpTo4(level.width), paddedHeight = RoundUpTo4(level.height);
        const int32_t rowBytes = GetTextureFormatRowBytes(paddedWidth, format);
        decoded = static_cast<uint8_t*>(
            QUARN_MALLOC(kMemTempAlloc, static_cast<size_t>(rowBytes) * static_cast<size_t>(paddedHeight)));
        memset(decoded, 0, static_cast<size_t>(rowBytes) * static_cast<size_t>(paddedHeight));
        if (!DecompressNativeTextureFormat(source.format, format, level.width, level.height, level.data, paddedWidth,
                                           paddedHeight, decoded))
        {
            QUARN_FREE(kMemTempAlloc, decoded);
            return false;
        }
        // Keeps the true size together with the padded row pitch, so the blit steps over the
        // padding columns and stops before the padding rows.
        level = ImageReference{format, level.width, level.height, rowBytes, decoded};
    }
    BlitterBlit(level, dst, blitMode);
    // Copy mode fills just the area both images share, so the rest of dst is padded from its edge.
    // Other modes skip this.
    if (blitMode == kBlitModeCopy)
        PadImageBorder(dst, std::min(level.width, dst.width), std::min(level.height, dst.height));
    // Must follow the blit, because level points into this buffer when the source was compressed.
    QUARN_FREE(kMemTempAlloc, decoded);
    return true;
}

bool ExtractTextureMip(const SharedTextureData& source, const ImageReference& dst, int32_t blitMode, bool matchMip,
                       int32_t image)
{
    TextureImageView view;
    view.data = source.GetData();
    view.imageSize = source.GetImageSize();
    view.width = source.GetWidth();
    view.height = source.GetHeight();
    view.imageCount = source.GetImageCount();
    view.format = source.GetFormat();
    view.mipCount = source.GetMipCount();
    // A crunched container cannot be divided by image, so the size of all the data replaces the
    // size of one image.
    if (IsCrunchedTextureFormat(view.format))
        view.imageSize = source.GetDataSize();
    return ExtractTextureMip(view, dst, blitMode, matchMip, image);
}
