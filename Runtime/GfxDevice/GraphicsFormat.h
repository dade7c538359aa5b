#pragma once
// The pixel-format tables every graphics part shares: one descriptor per graphics format (the
// device-level layout, 151 values), the texture-format and render-texture-format tables that map
// the older, coarser format codes onto graphics formats, and the property queries over them.
// Constant data and pure functions: any thread. Values outside a table read as its row 0 (none).
#include <cstddef>
#include <cstdint>

constexpr int32_t kGraphicsFormatCount = 151; // 0 (none) to 150
constexpr int32_t kGraphicsFormatNone = 0;
constexpr int32_t kRenderTextureFormatCount = 29;   // 0 to 28
constexpr int32_t kRenderTextureFormatNone = 29;    // a graphics format without a render-texture form
constexpr int32_t kRenderTextureFormatDefault = 7;  // the device's default colour format
constexpr int32_t kRenderTextureFormatDefaultHDR = 9;
constexpr int32_t kTextureFormatTableSize = 72;     // texture formats 0 to 71

// Property bits of a graphics format.
enum GraphicsFormatFlags : uint32_t
{
    kFormatCompressed = 0x1,
    kFormatPacked = 0x2,
    kFormatSRGB = 0x4,
    kFormatNormalized = 0x8,
    kFormatUnsigned = 0x10,
    kFormatSigned = 0x20,
    kFormatInteger = 0x40,
    kFormatFloat = 0x80,
    kFormatDepth = 0x100,
    kFormatStencil = 0x200,
    kFormatMinimumBlockSize = 0x400,
    kFormatAlphaTest = 0x1000,
    kFormatExtendedRange = 0x2000,
};

struct GraphicsFormatDesc
{
    uint8_t blockBytes;
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    uint8_t fallbackFormat;  // the format to try when this one is not available; 0 none
    uint8_t alphaFormat;     // the closest format with an alpha channel
    uint8_t linearFormat;
    uint8_t srgbFormat;
    uint8_t textureFormat;       // 0 when none
    uint8_t renderTextureFormat; // kRenderTextureFormatNone when none
    uint8_t colorComponents;
    uint8_t alphaComponents;
    uint32_t flags; // GraphicsFormatFlags
};

// The descriptor of a format; any value outside 0 to 150 reads as format 0.
const GraphicsFormatDesc& GetGraphicsFormatDesc(int32_t format);
inline bool IsValidGraphicsFormat(int32_t format)
{
    return format >= 0 && format < kGraphicsFormatCount;
}
inline bool IsCompressedFormat(int32_t format)
{
    return (GetGraphicsFormatDesc(format).flags & kFormatCompressed) != 0;
}
inline bool IsSRGBFormat(int32_t format)
{
    return (GetGraphicsFormatDesc(format).flags & kFormatSRGB) != 0;
}
inline bool IsHDRFormat(int32_t format)
{
    return (GetGraphicsFormatDesc(format).flags & kFormatFloat) != 0;
}
inline bool IsDepthFormat(int32_t format)
{
    return (GetGraphicsFormatDesc(format).flags & kFormatDepth) != 0;
}
// The texture format of a graphics format (0 when it has none).
inline int32_t GetLegacyTextureFormat(int32_t format)
{
    return GetGraphicsFormatDesc(format).textureFormat;
}
// The render-texture format of a graphics format (kRenderTextureFormatNone when it has none).
inline int32_t GetLegacyRenderTextureFormat(int32_t format)
{
    return GetGraphicsFormatDesc(format).renderTextureFormat;
}

// The graphics format of a texture format in its linear or sRGB form; a texture format without an
// sRGB form gives its linear one. 0 for texture formats with no graphics format (the crunched ones)
// and for values outside the table.
int32_t GetGraphicsFormatOfTextureFormat(int32_t textureFormat, bool srgb);

// The graphics format of a render-texture format from the fixed table, linear or sRGB (a format
// without an sRGB form gives its linear one). The two device-default formats (7 and 9) are not in
// the table: GraphicsCaps answers for them. 0 for values outside 0 to 28.
int32_t GetGraphicsFormatOfRenderTextureFormatTable(int32_t renderTextureFormat, bool srgb);

// The format lists the devices' capability probes add CPU-access and readback usages by: the 22
// formats whose pixels the CPU reads and writes, the 13 it writes 32-bit colours into, and the 13
// render targets whose pixels are read back.
bool IsCPUAccessibleFormat(int32_t format);
bool IsSetPixels32Format(int32_t format);
bool IsReadPixelsFormat(int32_t format);

// The name messages show for a format ("None", "R8G8B8A8 UNorm", "Luminance8 UNorm", "YUV"); a
// format outside the table gives "None".
const char* GetGraphicsFormatDisplayName(int32_t format);
// Bytes of one image of the size in the format, whole blocks for compressed formats; 0 for an
// empty size or format 0.
size_t ComputeGraphicsFormatImageSize(int32_t width, int32_t height, int32_t format);
