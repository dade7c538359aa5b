/*
 * Answers what a texture format number means: which family it belongs to, how large its blocks are
 * and how many bytes an image or mip chain takes. Many family tests are range checks, so they
 * depend on the order of the enum values. The sizes build on each other: a chain sums its levels,
 * and a level counts either blocks or rows of pixels through the block and byte lookups. There is
 * no state, and an unknown format yields 0 bytes instead of an error.
 */
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>

namespace TextureFormatCpp
{
// Bytes per pixel by format number; compressed, crunched and unused numbers have 0.
constexpr uint8_t kBytesPerPixel[73] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2, // 0 to 9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,  // 10 to 19
    16, 2, 4, 12, 0, 0, 0, 0, 0, 0, // 20 to 29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 30 to 39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40 to 49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 50 to 59
    0, 0, 2, 1, 0, 0, 0, 0, 0, 0,  // 60 to 69
    0, 0, 0,                       // 70 to 72
};

// Rounds up, so a partly covered block counts whole: extent 5 with block 4 gives (5 + 3) / 4 = 2.
int32_t BlocksOf(int32_t extent, int32_t block)
{
    return (extent + block - 1) / block;
}
} // namespace TextureFormatCpp

int GetTextureFormatBytesPerPixel(int32_t format)
{
    switch (format)
    {
    case kTexFormatABGR32:
        return 4;
    case kTexFormatL8:
        return 1;
    case kTexFormatARGB1555:
        return 2;
    default:
        // The three layouts numbered from 1000 are answered above because the table stops at 72;
        // this check keeps other numbers from indexing outside it.
        if (format < 0 || format > 72)
            return 0;
        return TextureFormatCpp::kBytesPerPixel[format];
    }
}

bool IsHighPrecisionFormat(int32_t format)
{
    // The range is 15 to 20. ARGBFloat (6) and RGBFloat (23) give false here, although
    // IsFloatTextureFormat accepts them.
    return (format >= kTexFormatRHalf && format <= kTexFormatRGBAFloat) || format == kTexFormatRGB9e5Float;
}

bool IsHalfTextureFormat(int32_t format)
{
    return format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf;
}

bool IsFloatTextureFormat(int32_t format)
{
    return format == kTexFormatARGBFloat || (format >= kTexFormatRFloat && format <= kTexFormatRGBAFloat) ||
           format == kTexFormatRGBFloat;
}

bool IsValidTextureFormat(int32_t format)
{
    // The legacy numbers 54 to 59 fall in a gap and count as invalid, so a stored format has to
    // pass through ConvertLegacyTextureFormat first.
    return (format >= 1 && format <= 34) || (format >= 41 && format <= 53) || (format >= 62 && format <= 71) ||
           format == kTexFormatABGR32 || format == kTexFormatARGB1555;
}

int32_t ConvertLegacyTextureFormat(int32_t format)
{
    // The shift is 54 - 48 = 6, so 56 becomes 50, ASTC_6x6.
    if (format >= kFirstLegacyASTCFormat && format <= kLastLegacyASTCFormat)
        return format - (kFirstLegacyASTCFormat - kTexFormatASTC_4x4);
    return format;
}

bool IsCompressedTextureFormat(int32_t format)
{
    // The ranges take in the crunched formats (28, 29, 64 and 65), so a caller that needs blocks
    // of fixed size must test IsCrunchedTextureFormat as well.
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatBC6H && format <= kTexFormatETC_RGB4) ||
           (format >= kTexFormatEAC_R && format <= kTexFormatASTC_12x12) ||
           (format >= kTexFormatETC_RGB4Crunched && format <= kTexFormatASTC_HDR_12x12);
}

bool IsCrunchedTextureFormat(int32_t format)
{
    return format == kTexFormatDXT1Crunched || format == kTexFormatDXT5Crunched ||
           format == kTexFormatETC_RGB4Crunched || format == kTexFormatETC2_RGBA8Crunched;
}

bool IsPVRTCTextureFormat(int32_t format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

bool IsASTCTextureFormat(int32_t format)
{
    return (format >= kTexFormatASTC_4x4 && format <= kTexFormatASTC_12x12) || IsHDRASTCTextureFormat(format);
}

bool IsHDRASTCTextureFormat(int32_t format)
{
    return format >= kTexFormatASTC_HDR_4x4 && format <= kTexFormatASTC_HDR_12x12;
}

int32_t GetUncrunchedTextureFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatDXT1Crunched:
        return kTexFormatDXT1;
    case kTexFormatDXT5Crunched:
        return kTexFormatDXT5;
    case kTexFormatETC_RGB4Crunched:
        return kTexFormatETC_RGB4;
    case kTexFormatETC2_RGBA8Crunched:
        return kTexFormatETC2_RGBA8;
    default:
        return format;
    }
}

int32_t GetCrunchedTextureFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatDXT1:
        return kTexFormatDXT1Crunched;
    case kTexFormatDXT5:
        return kTexFormatDXT5Crunched;
    case kTexFormatETC_RGB4:
        return kTexFormatETC_RGB4Crunched;
    case kTexFormatETC2_RGBA8:
        return kTexFormatETC2_RGBA8Crunched;
    default:
        return format;
    }
}

int32_t GetTextureFormatBlockAlignment(int32_t format)
{
    // ASTC and PVRTC are stored in blocks too, but get 1 here, as uncompressed formats do.
    const bool fourByFour = (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
                            (format >= kTexFormatBC6H && format <= kTexFormatDXT5Crunched) ||
                            format == kTexFormatETC_RGB4 ||
                            (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8) ||
                            format == kTexFormatETC_RGB4Crunched || format == kTexFormatETC2_RGBA8Crunched;
    return fourByFour ? 4 : 1;
}

int32_t GetTextureFormatMinimumExtent(int32_t format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return GetTextureFormatBlockAlignment(format);
}

int32_t GetTextureFormatBlockSize(int32_t format)
{
    switch (format)
    {
    case kTexFormatASTC_5x5:
    case kTexFormatASTC_HDR_5x5:
        return 5;
    case kTexFormatASTC_6x6:
    case kTexFormatASTC_HDR_6x6:
        return 6;
    case kTexFormatASTC_8x8:
    case kTexFormatASTC_HDR_8x8:
        return 8;
    case kTexFormatASTC_10x10:
    case kTexFormatASTC_HDR_10x10:
        return 10;
    case kTexFormatASTC_12x12:
    case kTexFormatASTC_HDR_12x12:
        return 12;
    // Also the answer for uncompressed formats, so a 4 does not show that a format has blocks.
    default:
        return 4;
    }
}

int32_t GetTextureFormatBlockBytes(int32_t format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatBC4:
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        return 8;
    default:
        // 32 bytes hold 16x8 pixels at 2 bits or 8x8 pixels at 4 bits.
        if (IsPVRTCTextureFormat(format))
            return 32;
        return IsCompressedTextureFormat(format) && !IsCrunchedTextureFormat(format) ? 16 : 0;
    }
}

uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    using TextureFormatCpp::BlocksOf;
    if (width <= 0 || height <= 0)
        return 0;
    const uint32_t bx = static_cast<uint32_t>(BlocksOf(width, 4));
    const uint32_t by = static_cast<uint32_t>(BlocksOf(height, 4));
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // A block is 8x4 pixels in 8 bytes, so a block row takes as many bytes as the width
        // rounded up to 8, with at least two blocks each way. For 20x4, the height is raised to 8
        // for 2 block rows and the width becomes 24, giving 48 bytes.
        return static_cast<uint32_t>(BlocksOf(std::max(height, 8), 4)) *
               static_cast<uint32_t>((std::max(width, 16) + 7) / 8 * 8);
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return static_cast<uint32_t>(BlocksOf(std::max(width, 8), 4)) *
               static_cast<uint32_t>(BlocksOf(std::max(height, 8), 4)) * 8;
    case kTexFormatYUY2:
        return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2;
    default:
        break;
    }
    if (IsCrunchedTextureFormat(format))
        return 0;
    if (IsASTCTextureFormat(format) || (IsCompressedTextureFormat(format)))
    {
        const int32_t block = GetTextureFormatBlockSize(format);
        const uint32_t blocks = static_cast<uint32_t>(BlocksOf(width, block)) * BlocksOf(height, block);
        // An ASTC block takes 16 bytes whatever area it covers. A 10x7 image is 2 * 2 * 16 = 64
        // bytes in ASTC_6x6 and 3 * 2 * 8 = 48 bytes in DXT1.
        return IsASTCTextureFormat(format) ? blocks * 16 : bx * by * GetTextureFormatBlockBytes(format);
    }
    return static_cast<uint32_t>(height) * static_cast<uint32_t>(GetTextureFormatRowBytes(width, format));
}

uint64_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levels)
{
    if (width == 0 || height == 0)
        return 0;
    uint64_t total = 0;
    // 8x2 in RGBA32 with 4 levels sums 64 + 16 + 8 + 4 = 92 bytes: the height stays at 1 while the
    // width goes on halving. A 1x1 level in DXT1 still costs a whole 8-byte block.
    for (int32_t level = 0; level < levels; ++level)
        total += CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
    return total;
}

uint64_t CalculateImageChainSize(int32_t width, int32_t height, int32_t format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth)
{
    // The 0 in the list keeps negative extents from turning into huge unsigned values.
    uint32_t largest = static_cast<uint32_t>(std::max({width, height, depth, 0}));
    int32_t count = 0;
    // Counts the bits of the largest extent: 300 gives 9, for the levels 300, 150, 75, 37, 18, 9,
    // 4, 2 and 1.
    while (largest != 0)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}
