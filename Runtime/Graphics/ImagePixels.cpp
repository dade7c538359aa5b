#include "Runtime/Graphics/ImagePixels.h"

#include "Runtime/Graphics/Image/PixelCodecs.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/HalfFloat.h"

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
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return max;
    return static_cast<uint32_t>(value * static_cast<float>(max) + 0.5f);
}

uint16_t Read16(const uint8_t* p)
{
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

bool IsPixelAccessFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatARGBFloat:
    case kTexFormatRGB565:
    case kTexFormatBGR24:
    case kTexFormatR16:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatRGB9e5Float:
    case kTexFormatRGBFloat:
    case kTexFormatRG16:
    case kTexFormatR8:
        return true;
    default:
        return false;
    }
}

ColorRGBAf GetPixelRGBAf(const ImageReference& image, int32_t x, int32_t y)
{
    using namespace ImagePixelsCpp;
    QUARN_FAIL_RETURN_IF(!IsPixelAccessFormat(image.format), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                         Format("Unsupported TextureFormat(%d) for GetPixel operations.", image.format).c_str());
    if (image.data == nullptr || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    const uint8_t* p = image.data + static_cast<size_t>(image.rowPitch) * y +
                       static_cast<size_t>(x) * GetTextureFormatBytesPerPixel(image.format);
    float f[4];
    switch (image.format)
    {
    case kTexFormatAlpha8:
        return ColorRGBAf(1.0f, 1.0f, 1.0f, Unit(p[0], 255));
    case kTexFormatARGB4444:
    {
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

void SetPixelRGBAf(const ImageReference& image, int32_t x, int32_t y, const ColorRGBAf& c)
{
    using namespace ImagePixelsCpp;
    QUARN_FAIL_RETURN_VOID_IF(!IsPixelAccessFormat(image.format),
                              Format("Unsupported TextureFormat(%d) for SetPixel operations.", image.format).c_str());
    if (image.data == nullptr || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    uint8_t* p = image.data + static_cast<size_t>(image.rowPitch) * y +
                 static_cast<size_t>(x) * GetTextureFormatBytesPerPixel(image.format);
    const uint8_t r = FloatToUNorm8(c.r), g = FloatToUNorm8(c.g), b = FloatToUNorm8(c.b), a = FloatToUNorm8(c.a);
    switch (image.format)
    {
    case kTexFormatAlpha8:
        p[0] = static_cast<uint8_t>(Scaled(c.a, 255));
        break;
    case kTexFormatARGB4444:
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
        const float f[4] = {c.a, c.r, c.g, c.b};
        WriteFloats(p, f, 4);
        break;
    }
    case kTexFormatRGB565:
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

ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    if (!IsASTCTextureFormat(format))
    {
        const ImageReference image{format, width, height, GetTextureFormatRowBytes(width, format),
                                   const_cast<uint8_t*>(data)};
        return GetPixelRGBAf(image, x, y);
    }
    const int32_t block = GetTextureFormatBlockSize(format);
    const int32_t blocksX = (width + block - 1) / block;
    const uint8_t* blockData = data + (static_cast<size_t>(y / block) * blocksX + x / block) * 16;
    const bool hdr = IsHDRASTCTextureFormat(format);
    const int32_t decoded = hdr ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    uint8_t pixels[12 * 12 * 16]; // the largest block, in floats
    if (!DecompressNativeTextureFormat(format, decoded, block, block, blockData, block, block, pixels))
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    const ImageReference image{decoded, block, block, block * GetTextureFormatBytesPerPixel(decoded), pixels};
    return GetPixelRGBAf(image, x % block, y % block);
}
