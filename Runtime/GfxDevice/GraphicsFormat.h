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
// The usages that follow from sampling and rendering, added to a device's per-format masks (bit n
// usage n): CPU reads and writes of sampled formats by the lists above (compressed ones read
// only), and readback of the listed render targets plus one the device adds (0: none).
void AddFormatAccessUsages(uint32_t* masks, int32_t extraReadPixelsFormat);

// The remaining descriptor columns: where each of red, green, blue and alpha comes from (0 to 3 a
// stored channel, 4 constant zero, 5 constant one), and the family name the display name uses
// ("DXT1", "RGBA4"; empty for most uncompressed formats).
enum GraphicsFormatSwizzle : uint8_t
{
    kSwizzleR = 0,
    kSwizzleG = 1,
    kSwizzleB = 2,
    kSwizzleA = 3,
    kSwizzleZero = 4,
    kSwizzleOne = 5,
};
struct GraphicsFormatSwizzles
{
    uint8_t channels[4];
};
const GraphicsFormatSwizzles& GetGraphicsFormatSwizzle(int32_t format);
const char* GetGraphicsFormatShortName(int32_t format);

inline int32_t GetBlockSize(int32_t format)
{
    return GetGraphicsFormatDesc(format).blockBytes;
}
inline int32_t GetColorComponentCount(int32_t format)
{
    return GetGraphicsFormatDesc(format).colorComponents;
}
inline int32_t GetAlphaComponentCount(int32_t format)
{
    return GetGraphicsFormatDesc(format).alphaComponents;
}
inline bool HasAllFormatFlags(int32_t format, uint32_t flags)
{
    return (GetGraphicsFormatDesc(format).flags & flags) == flags;
}
inline bool IsStencilFormat(int32_t format)
{
    return HasAllFormatFlags(format, kFormatStencil);
}
inline bool IsIntegerFormat(int32_t format)
{
    return HasAllFormatFlags(format, kFormatInteger);
}
inline bool IsUNormFormat(int32_t format)
{
    return HasAllFormatFlags(format, kFormatNormalized | kFormatUnsigned);
}
inline bool IsSNormFormat(int32_t format)
{
    return HasAllFormatFlags(format, kFormatNormalized | kFormatSigned);
}
inline bool IsUIntFormat(int32_t format)
{
    return HasAllFormatFlags(format, kFormatInteger | kFormatUnsigned);
}
inline bool IsSIntFormat(int32_t format)
{
    return HasAllFormatFlags(format, kFormatInteger | kFormatSigned);
}
inline bool IsAlphaTestFormat(int32_t format)
{
    return HasAllFormatFlags(format, kFormatAlphaTest);
}
inline bool IsASTCFormat(int32_t format)
{
    return (format >= 129 && format <= 140) || (format >= 145 && format <= 150);
}
inline int32_t GetLinearFormat(int32_t format)
{
    return GetGraphicsFormatDesc(format).linearFormat;
}
inline int32_t GetSRGBFormat(int32_t format)
{
    return GetGraphicsFormatDesc(format).srgbFormat;
}
// Uncompressed floating-point formats of 32-bit (IsFloatFormat) or 16-bit (IsHalfFormat) components.
bool IsFloatFormat(int32_t format);
bool IsHalfFormat(int32_t format);
// Three or more colour components in 2 bytes (the 16-bit packed colour formats, depth-auto rows
// excluded by the value limit).
bool Is16BitPackedFormat(int32_t format);

// Size rules. Widths and heights are pixels; results are bytes unless said otherwise.
// Bytes of one row of pixels: width x block bytes / block width (0 without a block width).
int32_t GetRowSize(int32_t width, int32_t format);
// The smallest extent a texture of the format may have: its block extent for formats that may not
// be smaller than a block (PVRTC, ETC), else 1.
int32_t GetMinimumSize(int32_t format);
// One 2D level: 0 for non-positive extents; PVRTC, ETC and EAC sized by bits per pixel over at
// least one block, other compressed formats by whole blocks.
uint32_t ComputeImageSize(int32_t width, int32_t height, int32_t format);
uint64_t ComputeImageSize(int32_t width, int32_t height, int32_t format, uint32_t count);
uint32_t ComputeMipLevelSize(int32_t width, int32_t height, int32_t format, int32_t level);
// Levels of a full chain: the chain of a format with a minimum size ends at that size.
int32_t ComputeMipCount(int32_t width, int32_t height, int32_t depth, int32_t format);
uint64_t ComputeTextureSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t levels);
// The chain by whole blocks per level, without the minimum size or the bits-per-pixel rule.
uint64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t levels);

// The display name ("RGBA8 sRGB", "RGB Compressed DXT1 UNorm", "D24 UNorm S8 UInt").
const char* GetFormatString(int32_t format);

// The format-usage code under which render-target support for a sample count is queried: 1, 2, 4
// and 8 samples; any other count reads as 1.
int32_t GetSampleCountUsage(int32_t sampleCount);

// The name messages show for a format ("None", "R8G8B8A8 UNorm", "Luminance8 UNorm", "YUV"); a
// format outside the table gives "None".
const char* GetGraphicsFormatDisplayName(int32_t format);
// Bytes of one image of the size in the format, whole blocks for compressed formats; 0 for an
// empty size or format 0.
size_t ComputeGraphicsFormatImageSize(int32_t width, int32_t height, int32_t format);
