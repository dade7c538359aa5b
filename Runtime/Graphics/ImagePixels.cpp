/*
 * Reads and writes image pixels as float colours, singly or as a rectangle, and samples them
 * bilinearly. Uncompressed images are wrapped in an ImageReference and go pixel by pixel through
 * GetPixelRGBAf and SetPixelRGBAf. Compressed ones can only be read: the blocks around the wanted
 * pixels are decoded into a temporary RGBA32 or RGBAFloat image, which then goes through the same
 * pixel read. Single-pixel and bilinear access clamps or wraps coordinates first, while a
 * rectangle must lie inside the image. No decoded pixels are kept between calls.
 */
#include "Runtime/Graphics/ImagePixels.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/PixelCodecs.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ImagePixelsCpp
{
float Unit(uint32_t value, uint32_t max)
{
    return static_cast<float>(value) / static_cast<float>(max);
}

uint32_t Scaled(float value, uint32_t max)
{
    // Written as a negated comparison so that NaN also ends here as 0; converting NaN to an
    // integer would be undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return max;
    // Adding 0.5 makes the cast round to nearest: 0.5 with max 255 is 127.5 + 0.5 and gives 128,
    // where truncation alone would give 127.
    return static_cast<uint32_t>(value * static_cast<float>(max) + 0.5f);
}

uint16_t Read16(const uint8_t* p)
{
    // memcpy works at any alignment, so p may point anywhere in a row; the bytes are taken in the
    // machine's own order.
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

void Write16(uint8_t* p, uint16_t v)
{
    memcpy(p, &v, 2);
}

void ReadFloats(const uint8_t* p, float* out, int count)
{
    // A raw copy: values outside 0 to 1, infinities and NaN pass through unchanged.
    memcpy(out, p, sizeof(float) * count);
}

void WriteFloats(uint8_t* p, const float* in, int count)
{
    memcpy(p, in, sizeof(float) * count);
}
} // namespace ImagePixelsCpp

uint8_t FloatToUNorm8(float value)
{
    return static_cast<uint8_t>(ImagePixelsCpp::Scaled(value, 255));
}

// Asks about a 1x1 image because only the format matters here. Both pixel functions rely on this
// test, since a format without a case of its own would fall into their R8 default.
bool IsPixelAccessFormat(int32_t format)
{
    // Every format an image holds but YUY2, ABGR32 and ARGB1555, which the pixel reads and writes do not
    // decode.
    return format != kTexFormatYUY2 && format != kTexFormatABGR32 && format != kTexFormatARGB1555 &&
           IsValidImageFormat(1, 1, format);
}

// An unsupported format is reported, while a position outside the image quietly gives white.
// Channels the format lacks read as 1, so Alpha8 gives white with the stored alpha.
ColorRGBAf GetPixelRGBAf(const ImageReference& image, int32_t x, int32_t y)
{
    using namespace ImagePixelsCpp;
    QUARN_FAIL_RETURN_IF(!IsPixelAccessFormat(image.format), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                         Format("Unsupported TextureFormat(%d) for GetPixel operations.", image.format).c_str());
    if (image.data == nullptr || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The pitch is in bytes and may be longer than the pixels of a row. Widening to size_t before
    // multiplying keeps large offsets from overflowing int32_t.
    const uint8_t* p = image.data + static_cast<size_t>(image.rowPitch) * y +
                       static_cast<size_t>(x) * GetTextureFormatBytesPerPixel(image.format);
    float f[4];
    switch (image.format)
    {
    case kTexFormatAlpha8:
        return ColorRGBAf(1.0f, 1.0f, 1.0f, Unit(p[0], 255));
    case kTexFormatARGB4444:
    {
        // 0xF84C reads as A 15/15, R 8/15, G 4/15 and B 12/15.
        const uint16_t v = Read16(p);
        return ColorRGBAf(Unit((v >> 8) & 15, 15), Unit((v >> 4) & 15, 15), Unit(v & 15, 15), Unit(v >> 12, 15));
    }
    case kTexFormatRGB24:
        return ColorRGBAf(Unit(p[0], 255), Unit(p[1], 255), Unit(p[2], 255), 1.0f);
    case kTexFormatRGBA32:
        return ColorRGBAf(Unit(p[0], 255), Unit(p[1], 255), Unit(p[2], 255), Unit(p[3], 255));
    case kTexFormatARGB32:
        return ColorRGBAf(Unit(p[1], 255), Unit(p[2], 255), Unit(p[3], 255), Unit(p[0], 255));
    case kTexFormatARGBFloat:
        ReadFloats(p, f, 4);
        return ColorRGBAf(f[1], f[2], f[3], f[0]);
    case kTexFormatRGB565:
    {
        // Green has 6 bits and divides by 63, red and blue have 5 and divide by 31, so a full
        // field reads as exactly 1 in each.
        const uint16_t v = Read16(p);
        return ColorRGBAf(Unit(v >> 11, 31), Unit((v >> 5) & 63, 63), Unit(v & 31, 31), 1.0f);
    }
    case kTexFormatBGR24:
        return ColorRGBAf(Unit(p[2], 255), Unit(p[1], 255), Unit(p[0], 255), 1.0f);
    case kTexFormatR16:
        return ColorRGBAf(Unit(Read16(p), 65535), 1.0f, 1.0f, 1.0f);
    case kTexFormatRGBA4444:
    {
        const uint16_t v = Read16(p);
        return ColorRGBAf(Unit(v >> 12, 15), Unit((v >> 8) & 15, 15), Unit((v >> 4) & 15, 15), Unit(v & 15, 15));
    }
    case kTexFormatBGRA32:
        return ColorRGBAf(Unit(p[2], 255), Unit(p[1], 255), Unit(p[0], 255), Unit(p[3], 255));
    // Half and float formats are returned as stored, so a result may lie outside 0 to 1, unlike
    // those of the integer formats.
    case kTexFormatRHalf:
        return ColorRGBAf(HalfToFloat(Read16(p)), 1.0f, 1.0f, 1.0f);
    case kTexFormatRGHalf:
        return ColorRGBAf(HalfToFloat(Read16(p)), HalfToFloat(Read16(p + 2)), 1.0f, 1.0f);
    case kTexFormatRGBAHalf:
        return ColorRGBAf(HalfToFloat(Read16(p)), HalfToFloat(Read16(p + 2)), HalfToFloat(Read16(p + 4)),
                          HalfToFloat(Read16(p + 6)));
    case kTexFormatRFloat:
        ReadFloats(p, f, 1);
        return ColorRGBAf(f[0], 1.0f, 1.0f, 1.0f);
    case kTexFormatRGFloat:
        ReadFloats(p, f, 2);
        return ColorRGBAf(f[0], f[1], 1.0f, 1.0f);
    case kTexFormatRGBAFloat:
        ReadFloats(p, f, 4);
        return ColorRGBAf(f[0], f[1], f[2], f[3]);
    case kTexFormatRGB9e5Float:
    {
        // The three channels share one exponent, so the word has to be unpacked as a whole.
        uint32_t packed;
        memcpy(&packed, p, 4);
        UnpackRGB9e5(packed, f);
        return ColorRGBAf(f[0], f[1], f[2], 1.0f);
    }
    case kTexFormatRGBFloat:
        ReadFloats(p, f, 3);
        return ColorRGBAf(f[0], f[1], f[2], 1.0f);
    case kTexFormatRG16:
        return ColorRGBAf(Unit(p[0], 255), Unit(p[1], 255), 1.0f, 1.0f);
    default: // R8
        return ColorRGBAf(Unit(p[0], 255), 1.0f, 1.0f, 1.0f);
    }
}

// Mirrors GetPixelRGBAf case by case; channels the format lacks are dropped. A position outside
// the image is ignored without a message, while an unsupported format is reported.
void SetPixelRGBAf(const ImageReference& image, int32_t x, int32_t y, const ColorRGBAf& c)
{
    using namespace ImagePixelsCpp;
    QUARN_FAIL_RETURN_VOID_IF(!IsPixelAccessFormat(image.format),
                              Format("Unsupported TextureFormat(%d) for SetPixel operations.", image.format).c_str());
    if (image.data == nullptr || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    uint8_t* p = image.data + static_cast<size_t>(image.rowPitch) * y +
                 static_cast<size_t>(x) * GetTextureFormatBytesPerPixel(image.format);
    // Rounded and clamped bytes for the 8-bit formats. The packed, 16-bit and float cases go back
    // to the floats in c, because bytes would lose precision or range.
    const uint8_t r = FloatToUNorm8(c.r), g = FloatToUNorm8(c.g), b = FloatToUNorm8(c.b), a = FloatToUNorm8(c.a);
    switch (image.format)
    {
    case kTexFormatAlpha8:
        p[0] = static_cast<uint8_t>(Scaled(c.a, 255));
        break;
    case kTexFormatARGB4444:
        // Scaled never exceeds its max, so each value stays within its own 4 bits and the ORs
        // cannot disturb a neighbour.
        Write16(p, static_cast<uint16_t>(Scaled(c.a, 15) << 12 | Scaled(c.r, 15) << 8 | Scaled(c.g, 15) << 4 |
                                         Scaled(c.b, 15)));
        break;
    case kTexFormatRGB24:
        p[0] = r, p[1] = g, p[2] = b;
        break;
    case kTexFormatRGBA32:
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        break;
    case kTexFormatARGB32:
        p[0] = a, p[1] = r, p[2] = g, p[3] = b;
        break;
    case kTexFormatARGBFloat:
    {
        // Alpha comes first in this format, so the floats are put in order before the copy. No
        // clamping is applied.
        const float f[4] = {c.a, c.r, c.g, c.b};
        WriteFloats(p, f, 4);
        break;
    }
    case kTexFormatRGB565:
        // A grey of 0.5 becomes 16, 32 and 16, as green has one more bit.
        Write16(p, static_cast<uint16_t>(Scaled(c.r, 31) << 11 | Scaled(c.g, 63) << 5 | Scaled(c.b, 31)));
        break;
    case kTexFormatBGR24:
        p[0] = b, p[1] = g, p[2] = r;
        break;
    case kTexFormatR16:
        Write16(p, static_cast<uint16_t>(Scaled(c.r, 65535)));
        break;
    case kTexFormatRGBA4444:
        Write16(p, static_cast<uint16_t>(Scaled(c.r, 15) << 12 | Scaled(c.g, 15) << 8 | Scaled(c.b, 15) << 4 |
                                         Scaled(c.a, 15)));
        break;
    case kTexFormatBGRA32:
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
        break;
    case kTexFormatRHalf:
        Write16(p, FloatToHalf(c.r));
        break;
    case kTexFormatRGHalf:
        Write16(p, FloatToHalf(c.r));
        Write16(p + 2, FloatToHalf(c.g));
        break;
    case kTexFormatRGBAHalf:
        Write16(p, FloatToHalf(c.r));
        Write16(p + 2, FloatToHalf(c.g));
        Write16(p + 4, FloatToHalf(c.b));
        Write16(p + 6, FloatToHalf(c.a));
        break;
    case kTexFormatRFloat:
        WriteFloats(p, &c.r, 1);
        break;
    case kTexFormatRGFloat:
    {
        const float f[2] = {c.r, c.g};
        WriteFloats(p, f, 2);
        break;
    }
    case kTexFormatRGBAFloat:
    {
        const float f[4] = {c.r, c.g, c.b, c.a};
        WriteFloats(p, f, 4);
        break;
    }
    case kTexFormatRGB9e5Float:
    {
        // Alpha has no place in this format: c.a is lost and reads back as 1.
        const float rgb[3] = {c.r, c.g, c.b};
        const uint32_t packed = PackRGB9e5(rgb);
        memcpy(p, &packed, 4);
        break;
    }
    case kTexFormatRGBFloat:
    {
        const float f[3] = {c.r, c.g, c.b};
        WriteFloats(p, f, 3);
        break;
    }
    case kTexFormatRG16:
        p[0] = r, p[1] = g;
        break;
    default: // R8
        p[0] = r;
        break;
    }
}

namespace ImagePixelsCpp
{
// Returned when a pixel cannot be read, the same colour GetPixelRGBAf gives outside the image.
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Formats for which DecompressImageRegion may fetch just the covering blocks. PVRTC is absent, and
// ReadBlock admits it only for the whole image. Passing is not yet success:
// DecompressNativeTextureFormat refuses the signed EAC formats, so their reads fail at the decode.
bool IsPartlyReadableCompressed(int32_t format)
{
    switch (format)
    {
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        return true;
    default:
        return IsASTCTextureFormat(format);
    }
}

// Narrower than what GetPixelRGBAf decodes: RGHalf, RGFloat and RG16, for example, have a case
// there but are refused here. A format added to this list needs its case there first, or it would
// be read as R8.
bool IsBlockReadFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatR16:
    case kTexFormatBGRA32:
    case kTexFormatRHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatRGB9e5Float:
    case kTexFormatR8:
        return true;
    default:
        return false;
    }
}

// Differs from the read list in both directions: BGRA32 can be read as a block but not written,
// while RGBA4444, RGHalf, RGFloat and RG16 can be written but not read.
bool IsBlockWriteFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatR16:
    case kTexFormatRGBA4444:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatRGB9e5Float:
    case kTexFormatRG16:
    case kTexFormatR8:
        return true;
    default:
        return false;
    }
}

ImageReference WholeImage(const uint8_t* data, int32_t width, int32_t height, int32_t format)
{
    // Assumes rows without padding. The const_cast only satisfies the field type: the reading
    // callers never write through it, and SetImagePixelBlock passes in data that is writable to
    // begin with.
    return ImageReference{format, width, height, GetTextureFormatRowBytes(width, format), const_cast<uint8_t*>(data)};
}

// A rectangle of a compressed image decoded into RGBA32 (RGBAFloat for HDR formats): the whole image
// at once when asked for all of it or for PVRTC, else block row by block row of the covering blocks.
// `origin` is where the rectangle's first pixel lies in the decoded pixels, `stride` their row length.
struct DecodedRegion
{
    explicit DecodedRegion(MemLabelId label) : pixels(label) {}
    dynamic_array<uint8_t> pixels;
    int32_t format = kTexFormatRGBA32;
    // In pixels, not bytes; the readers multiply it by the bytes per pixel to get a pitch.
    int32_t stride = 0;
    int32_t originX = 0;
    int32_t originY = 0;
};

// The rectangle must already lie inside the image and have a positive size, as nothing here checks
// it. After false the pixels must not be used, since they may be uninitialised or only partly
// filled.
bool DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                           int32_t w, int32_t h, DecodedRegion& region)
{
    region.format = format == kTexFormatBC6H || IsHDRASTCTextureFormat(format) ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    const int32_t bpp = GetTextureFormatBytesPerPixel(region.format);
    // PVRTC blends the colours of neighbouring blocks, so a part cannot be decoded alone and the
    // whole image is decoded whatever the rectangle.
    if ((x == 0 && y == 0 && w == width && h == height) || IsPVRTCTextureFormat(format))
    {
        region.pixels.resize_uninitialized(static_cast<size_t>(width) * height * bpp);
        region.stride = width;
        region.originX = x;
        region.originY = y;
        return DecompressNativeTextureFormat(format, region.format, width, height, data, width, height,
                                             region.pixels.data());
    }
    const int32_t block = GetTextureFormatBlockSize(format);
    // Snaps outward to whole blocks. With 6x6 blocks, x = 7 and w = 4 give left 6 and right 12, so
    // a region 6 pixels wide holds pixels 7 to 10 and originX is 1. The right and bottom edges may
    // pass the image's, because edge blocks are stored and decoded whole.
    const int32_t left = x / block * block, top = y / block * block;
    const int32_t right = (x + w + block - 1) / block * block, bottom = (y + h + block - 1) / block * block;
    const int32_t regionWidth = right - left;
    region.pixels.resize_uninitialized(static_cast<size_t>(regionWidth) * (bottom - top) * bpp);
    region.stride = regionWidth;
    region.originX = x - left;
    region.originY = y - top;
    // One decode per block row, because stored rows span the full image width and the wanted
    // blocks of two rows need not be adjacent in data.
    for (int32_t row = top; row < bottom; row += block)
    {
        // Bytes of the full block rows above plus those of the blocks to the left. For ASTC_6x6
        // with width 20, row 6 and left 12, that is 4 * 16 = 64 plus 2 * 16 = 32, so 96. At row 0
        // or left 0 the term drops out, as CalculateImageSize returns 0 for an empty extent.
        const size_t offset = CalculateImageSize(std::max(width, block), row, format) +
                              CalculateImageSize(left, block, format);
        uint8_t* into = region.pixels.data() + static_cast<size_t>(row - top) * regionWidth * bpp;
        if (!DecompressNativeTextureFormat(format, region.format, regionWidth, block, data + offset, regionWidth, block,
                                           into))
            return false;
    }
    return true;
}

// What is wrong with the bounds of a rectangle read (empty: nothing): the last applicable message, as
// the checks run in this order.
core::string ReadBoundsProblem(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // 64-bit sums, so that x + w near the int32_t limit cannot wrap round and pass as in bounds.
    const int64_t right = static_cast<int64_t>(x) + w, top = static_cast<int64_t>(y) + h;
    core::string message;
    if (x >= 0 && y >= 0 && right >= 0 && top >= 0 && right <= width && top <= height)
        return message;
    // A later failing check overwrites the message, so a y problem hides an x problem. x = 6 and w
    // = 4 in a width of 8 report 6 + 4 > 8.
    if (x < 0)
        message = Format("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        message = Format("Texture rectangle is out of bounds (%d < 0)", y);
    if (right > width)
        message = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
    if (top > height)
        message = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
    // Still empty when a far edge is negative and no other check failed, as with x = 2 and w = -5.
    // ReadBlock turns such sizes away earlier.
    if (message.empty())
        message = "Texture rectangle is out of bounds";
    return message;
}

core::string SetPixelUnsupported(int32_t format)
{
    return Format("Unsupported TextureFormat(%d) for SetPixel operations.", format);
}

// Every pixel of the rectangle through `write(index, colour)`, after the checks of both block reads.
template <class Writer>
bool ReadBlock(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t w,
               int32_t h, Writer write)
{
    // The checks and the decode all come before the first call of write, so after false the
    // caller's output is untouched.
    QUARN_FAIL_RETURN_IF(w <= 0 || h <= 0, false, "Width and height must be positive");
    const core::string bounds = ReadBoundsProblem(width, height, x, y, w, h);
    QUARN_FAIL_RETURN_IF(!bounds.empty(), false, bounds.c_str());
    if (!IsCompressedTextureFormat(format))
    {
        QUARN_FAIL_RETURN_IF(!IsBlockReadFormat(format), false,
                             Format("Unsupported TextureFormat(%d) for GetPixel operations.", format).c_str());
        const ImageReference image = WholeImage(data, width, height, format);
        // The index is packed by the rectangle's own width: with w = 3, row 1 and column 2 land at
        // index 5.
        for (int32_t row = 0; row < h; ++row)
            for (int32_t column = 0; column < w; ++column)
                write(static_cast<size_t>(row) * w + column, GetPixelRGBAf(image, x + column, y + row));
        return true;
    }
    const bool wholeImage = x == 0 && y == 0 && w == width && h == height;
    // DXT, BC and crunched formats stop here before any decoding, and so does a part of a PVRTC
    // image.
    QUARN_FAIL_RETURN_IF(!IsPartlyReadableCompressed(format) && !(IsPVRTCTextureFormat(format) && wholeImage), false,
                         "Cannot access pixel data of compressed texture formats which cannot be partially "
                         "decompressed (such as Crunch).");
    DecodedRegion region(kMemTempAlloc);
    QUARN_FAIL_RETURN_IF(!DecompressImageRegion(data, width, height, format, x, y, w, h, region), false,
                         "Cannot access pixel data of compressed texture formats which cannot be partially "
                         "decompressed (such as Crunch).");
    // DecodedRegion does not store its height, so it is worked out from the byte count.
    // GetPixelRGBAf needs it for its bounds check, which gives white beyond it.
    const int32_t rows = static_cast<int32_t>(region.pixels.size() / GetTextureFormatBytesPerPixel(region.format) /
                                              static_cast<size_t>(region.stride));
    const ImageReference decoded{region.format, region.stride, rows,
                                 region.stride * GetTextureFormatBytesPerPixel(region.format), region.pixels.data()};
    // The origin shifts rectangle coordinates into the decoded pixels, past the part of the first
    // blocks that lies before the rectangle.
    for (int32_t row = 0; row < h; ++row)
        for (int32_t column = 0; column < w; ++column)
            write(static_cast<size_t>(row) * w + column,
                  GetPixelRGBAf(decoded, region.originX + column, region.originY + row));
    return true;
}
} // namespace ImagePixelsCpp

int32_t AddressImageCoordinate(int32_t coordinate, int32_t size, bool clamp)
{
    // An empty axis gives 0, which also avoids a remainder by zero below.
    if (size < 1)
        return 0;
    if (clamp)
        return std::clamp(coordinate, 0, size - 1);
    // The remainder keeps the sign of the coordinate, so negative ones are moved up: in size 4, -1
    // gives -1 + 4 = 3, while 5 gives 1.
    const int32_t m = coordinate % size;
    return m < 0 ? m + size : m;
}

ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y)
{
    return GetImagePixel(data, width, height, format, true, true, x, y);
}

ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clampX,
                         bool clampY, int32_t x, int32_t y)
{
    using namespace ImagePixelsCpp;
    if (data == nullptr || width <= 0 || height <= 0)
        return kWhite;
    x = AddressImageCoordinate(x, width, clampX);
    y = AddressImageCoordinate(y, height, clampY);
    if (!IsCompressedTextureFormat(format))
        return GetPixelRGBAf(WholeImage(data, width, height, format), x, y);
    // PVRTC is refused here, even though whole-image block reads accept it; a single pixel would
    // cost a decode of the entire image.
    QUARN_FAIL_RETURN_IF(!IsPartlyReadableCompressed(format), kWhite,
                         Format("Unsupported TextureFormat(%d) for GetPixel operations.", format).c_str());
    // Decodes the block holding the pixel anew on each call, so many reads from one compressed
    // image cost less through GetImagePixelBlock.
    DecodedRegion region(kMemTempAlloc);
    if (!DecompressImageRegion(data, width, height, format, x, y, 1, 1, region))
        return kWhite;
    // A height of originY + 1 is just enough for the one row that is read to pass the bounds
    // check.
    const ImageReference decoded{region.format, region.stride, region.originY + 1,
                                 region.stride * GetTextureFormatBytesPerPixel(region.format), region.pixels.data()};
    return GetPixelRGBAf(decoded, region.originX, region.originY);
}

void SetImagePixel(const ImageReference& image, int32_t x, int32_t y, bool clampX, bool clampY,
                   const ColorRGBAf& color)
{
    if (image.data == nullptr)
        return;
    // For an image with an empty side the address is 0, which SetPixelRGBAf then finds out of
    // bounds and ignores.
    SetPixelRGBAf(image, AddressImageCoordinate(x, image.width, clampX), AddressImageCoordinate(y, image.height, clampY),
                  color);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clampX,
                                 bool clampY, float u, float v)
{
    using namespace ImagePixelsCpp;
    if (data == nullptr || width <= 0 || height <= 0)
        return kWhite;
    QUARN_FAIL_RETURN_IF(!IsPixelAccessFormat(format) && !IsPartlyReadableCompressed(format), kWhite,
                         Format("Unsupported TextureFormat(%d) for GetPixel operations.", format).c_str());
    // There is no half-pixel offset, so u = 0 falls exactly on pixel 0. With width 4, u = 0.375
    // gives fx = 1.5, an even mix of pixels 1 and 2.
    const float fx = u * static_cast<float>(width), fy = v * static_cast<float>(height);
    // floor instead of a plain cast keeps the weights from going negative: fx = -0.5 gives x0 = -1
    // and tx = 0.5, where a cast would give 0 and -0.5.
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int32_t x0 = static_cast<int32_t>(x0f), y0 = static_cast<int32_t>(y0f);
    ColorRGBAf c[4];
    // Both neighbours are addressed separately. At u = 1 and width 4, x0 is 4: clamping gives 3
    // and 3, wrapping gives 0 and 1.
    const int32_t xs[2] = {AddressImageCoordinate(x0, width, clampX), AddressImageCoordinate(x0 + 1, width, clampX)};
    const int32_t ys[2] = {AddressImageCoordinate(y0, height, clampY), AddressImageCoordinate(y0 + 1, height, clampY)};
    // False where clamping or wrapping split a pair, such as 3 and 3 or 3 and 0 in width 4; the
    // pixels then do not form a 2x2 rectangle.
    const bool blockInside = xs[1] == xs[0] + 1 && ys[1] == ys[0] + 1;
    // One block read saves up to four separate decodes. Uncompressed formats stay with single
    // reads, because IsBlockReadFormat refuses some that GetPixelRGBAf decodes, RG16 among them.
    if (IsCompressedTextureFormat(format) && blockInside)
    {
        if (!GetImagePixelBlock(data, width, height, format, xs[0], ys[0], 2, 2, c))
            return kWhite;
    }
    else
    {
        // Fills c in the order of the block read: the first row in c[0] and c[1], the second in
        // c[2] and c[3]. The coordinates are already in range, so the clamping changes nothing.
        for (int32_t i = 0; i < 4; ++i)
            c[i] = GetImagePixel(data, width, height, format, true, true, xs[i % 2], ys[i / 2]);
    }
    // Blends along x within each row, then along y between the rows. With tx = 0.25 and ty = 0 the
    // result is 0.75 of c00 plus 0.25 of c10.
    auto mix = [&](float c00, float c10, float c01, float c11) {
        return (c00 * (1.0f - tx) + c10 * tx) * (1.0f - ty) + (c01 * (1.0f - tx) + c11 * tx) * ty;
    };
    return ColorRGBAf(mix(c[0].r, c[1].r, c[2].r, c[3].r), mix(c[0].g, c[1].g, c[2].g, c[3].g),
                      mix(c[0].b, c[1].b, c[2].b, c[3].b), mix(c[0].a, c[1].a, c[2].a, c[3].a));
}

bool GetImagePixelBlock(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                        int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out)
{
    // out needs room for blockWidth * blockHeight colours, which are stored row by row without
    // gaps.
    return ImagePixelsCpp::ReadBlock(data, width, height, format, x, y, blockWidth, blockHeight,
                                     [out](size_t i, const ColorRGBAf& c) { out[i] = c; });
}

bool GetImagePixelBlock32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                          int32_t blockWidth, int32_t blockHeight, ColorRGBA32* out)
{
    return ImagePixelsCpp::ReadBlock(data, width, height, format, x, y, blockWidth, blockHeight,
                                     [out](size_t i, const ColorRGBAf& c) {
                                         // Bytes are made from the float colour whatever the
                                         // source format, so HDR values above 1 come out as 255
                                         // and negative ones as 0.
                                         out[i] = ColorRGBA32(FloatToUNorm8(c.r), FloatToUNorm8(c.g),
                                                              FloatToUNorm8(c.b), FloatToUNorm8(c.a));
                                     });
}

bool SetImagePixelBlock(uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                        int32_t blockWidth, int32_t blockHeight, int32_t arraySize, const ColorRGBAf* colors)
{
    using namespace ImagePixelsCpp;
    // The checks all run before the first pixel is written, so false means the image is unchanged.
    QUARN_FAIL_RETURN_IF(IsCompressedTextureFormat(format), false, SetPixelUnsupported(format).c_str());
    QUARN_FAIL_RETURN_IF(blockWidth <= 0 || blockHeight <= 0, false, "Width and height must be positive");
    // The product is taken in 64 bits so that a huge rectangle cannot wrap to a small number and
    // pass. A longer array is accepted and its tail ignored.
    QUARN_FAIL_RETURN_IF(static_cast<int64_t>(arraySize) < static_cast<int64_t>(blockWidth) * blockHeight, false,
                         "Array size must be at least width*height");
    const int64_t right = static_cast<int64_t>(x) + blockWidth, top = static_cast<int64_t>(y) + blockHeight;
    QUARN_FAIL_RETURN_IF(x < 0 || y < 0 || right > width || top > height, false, "Texture rectangle is out of bounds");
    // Tested after the bounds, so a bad rectangle is reported ahead of an uncompressed format that
    // cannot be written.
    QUARN_FAIL_RETURN_IF(!IsBlockWriteFormat(format), false, SetPixelUnsupported(format).c_str());
    const ImageReference image = WholeImage(data, width, height, format);
    for (int32_t row = 0; row < blockHeight; ++row)
        for (int32_t column = 0; column < blockWidth; ++column)
            SetPixelRGBAf(image, x + column, y + row, colors[static_cast<size_t>(row) * blockWidth + column]);
    return true;
}
