#include "Runtime/Graphics/Image/TextureFormat.h"

int GetTextureFormatBytesPerPixel(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatR8:
    case kTexFormatL8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    case kTexFormatRGB565:
    case kTexFormatR16:
    case kTexFormatRG16:
    case kTexFormatLA16:
    case kTexFormatRHalf:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatRGBX32:
    case kTexFormatRGHalf:
    case kTexFormatRFloat:
    case kTexFormatRGB9e5Float:
        return 4;
    case kTexFormatRGBAHalf:
    case kTexFormatRGFloat:
        return 8;
    case kTexFormatRGBAFloat:
        return 16;
    default:
        return 0;
    }
}

bool IsHighPrecisionFormat(int32_t format)
{
    return (format >= kTexFormatRHalf && format <= kTexFormatRGBAFloat) || format == kTexFormatRGB9e5Float;
}
