#pragma once
// The texture formats by their engine numbers (stored in data: never renumber), with the size rules
// of one image of each: bytes per pixel of the uncompressed ones, block sizes and minimum extents of
// the block-compressed ones. Formats 28, 29, 64 and 65 are crunched data with no fixed size; 1000 to
// 1002 are the image blitter's own working layouts. Pure functions, any thread.
#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,    // A
    kTexFormatARGB4444 = 2,  // 16 bits: A in the top nibble, then R, G, B
    kTexFormatRGB24 = 3,     // bytes R, G, B
    kTexFormatRGBA32 = 4,    // bytes R, G, B, A
    kTexFormatARGB32 = 5,    // bytes A, R, G, B: the blitter's 8-bit hub
    kTexFormatARGBFloat = 6, // floats A, R, G, B
    kTexFormatRGB565 = 7,    // 16 bits: R top 5, G 6, B low 5
    kTexFormatBGR24 = 8,     // bytes B, G, R
    kTexFormatR16 = 9,       // one 16-bit channel (red)
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13, // 16 bits: R in the top nibble, then G, B, A
    kTexFormatBGRA32 = 14,   // bytes B, G, R, A
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,   // the blitter's high-precision hub
    kTexFormatYUY2 = 21,
    kTexFormatRGB9e5Float = 22, // 9-bit mantissas, 5-bit shared exponent
    kTexFormatRGBFloat = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_4x4 = 48,
    kTexFormatASTC_5x5 = 49,
    kTexFormatASTC_6x6 = 50,
    kTexFormatASTC_8x8 = 51,
    kTexFormatASTC_10x10 = 52,
    kTexFormatASTC_12x12 = 53,
    kTexFormatRG16 = 62, // bytes R, G
    kTexFormatR8 = 63,   // R
    kTexFormatETC_RGB4Crunched = 64,
    kTexFormatETC2_RGBA8Crunched = 65,
    kTexFormatASTC_HDR_4x4 = 66,
    kTexFormatASTC_HDR_5x5 = 67,
    kTexFormatASTC_HDR_6x6 = 68,
    kTexFormatASTC_HDR_8x8 = 69,
    kTexFormatASTC_HDR_10x10 = 70,
    kTexFormatASTC_HDR_12x12 = 71,
    kTexFormatABGR32 = 1000, // bytes A, B, G, R
    kTexFormatL8 = 1001,     // one intensity byte
    kTexFormatARGB1555 = 1002, // 16 bits: A bit 15, R bits 10-14, G 5-9, B 0-4
};

// The numbers 54 to 59 were once stored for the ASTC formats now numbered 48 to 53.
constexpr int32_t kFirstLegacyASTCFormat = 54;
constexpr int32_t kLastLegacyASTCFormat = 59;

// Bytes per pixel of an uncompressed format; 0 for compressed and unknown formats.
int GetTextureFormatBytesPerPixel(int32_t format);
inline int GetTextureFormatRowBytes(int32_t width, int32_t format)
{
    return width * GetTextureFormatBytesPerPixel(format);
}
// Half-float and float formats and the shared-exponent one: converted through format 20.
bool IsHighPrecisionFormat(int32_t format);
bool IsHalfTextureFormat(int32_t format);  // 15 to 17
bool IsFloatTextureFormat(int32_t format); // 6, 18, 19, 20, 23

// 1 to 34, 41 to 53, 62 to 71, 1000 and 1002.
bool IsValidTextureFormat(int32_t format);
// Every read of a stored format passes through this: 54 to 59 become 48 to 53.
int32_t ConvertLegacyTextureFormat(int32_t format);
bool IsCompressedTextureFormat(int32_t format);
bool IsCrunchedTextureFormat(int32_t format);
bool IsPVRTCTextureFormat(int32_t format);
bool IsASTCTextureFormat(int32_t format); // 48 to 53 and the HDR 66 to 71
bool IsHDRASTCTextureFormat(int32_t format);
// The block-compressed format a crunched one unpacks into (28 to 10, 29 to 12, 64 to 34, 65 to 47);
// others unchanged.
int32_t GetUncrunchedTextureFormat(int32_t format);
// The crunched form of a crunchable format (10, 12, 34, 47); others unchanged.
int32_t GetCrunchedTextureFormat(int32_t format);
// Extents of 4x4-block and crunched formats are padded to multiples of 4 on the device.
int32_t GetTextureFormatBlockAlignment(int32_t format);
int32_t GetTextureFormatMinimumExtent(int32_t format);
// The block extent of ASTC sizes 5 to 12; 4 for every other format.
int32_t GetTextureFormatBlockSize(int32_t format);
// Bytes of one block of a compressed format (8 or 16; 32 for PVRTC's 8x8 or 16x8 region); 0 otherwise.
int32_t GetTextureFormatBlockBytes(int32_t format);

// Bytes of one 2D image (0 for non-positive extents and crunched formats).
uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
// The first levels of a chain, each level max(1, extent >> i); 0 when width or height is 0.
uint64_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levels);
uint64_t CalculateImageChainSize(int32_t width, int32_t height, int32_t format);
// floor(log2(max extent)) + 1; 0 when all extents are 0.
int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth);
