/*
 * Answers questions about pixel formats from constant tables indexed by format number. The
 * descriptor and display-name tables share one numbering, and the descriptor's conversion columns,
 * the texture and render-texture tables and the access lists store those same numbers, so
 * inserting or reordering a row means renumbering them all together. The coarser format codes go
 * through PickColumn to a format number, whose descriptor then supplies block sizes and flags.
 * Out-of-range input becomes format 0 before a table is indexed. AddFormatAccessUsages is the one
 * function that writes anything, and it writes only to the caller's masks.
 */
#include "Runtime/GfxDevice/GraphicsFormat.h"

#include <cstddef>

namespace GraphicsFormatCpp
{
// One row per graphics format: block bytes, block width, height and depth, fallback, alpha, linear
// and sRGB formats, texture format, render-texture format, colour and alpha components, flags.
// Rows 1 to 52 are the grid of thirteen groups (8-bit sRGB, UNorm, SNorm, UInt, SInt; 16-bit UNorm,
// SNorm, UInt, SInt; 32-bit UInt, SInt; 16-bit and 32-bit float) of one to four channels.
const GraphicsFormatDesc kDescs[kGraphicsFormatCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 29, 0, 0, 0x0}, // 0 None
    {1, 1, 1, 1, 4, 4, 5, 1, 63, 16, 1, 0, 0x1C}, // 1 R8_SRGB
    {2, 1, 1, 1, 4, 4, 6, 2, 62, 25, 2, 0, 0x1C}, // 2 R8G8_SRGB
    {3, 1, 1, 1, 4, 4, 7, 3, 3, 29, 3, 0, 0x1C}, // 3 R8G8B8_SRGB
    {4, 1, 1, 1, 8, 4, 8, 4, 4, 0, 3, 1, 0x1C}, // 4 R8G8B8A8_SRGB
    {1, 1, 1, 1, 8, 8, 5, 1, 63, 16, 1, 0, 0x18}, // 5 R8_UNorm
    {2, 1, 1, 1, 8, 8, 6, 2, 62, 25, 2, 0, 0x18}, // 6 R8G8_UNorm
    {3, 1, 1, 1, 8, 8, 7, 3, 3, 29, 3, 0, 0x18}, // 7 R8G8B8_UNorm
    {4, 1, 1, 1, 0, 8, 8, 4, 4, 0, 3, 1, 0x18}, // 8 R8G8B8A8_UNorm
    {1, 1, 1, 1, 12, 12, 9, 9, 0, 29, 1, 0, 0x28}, // 9 R8_SNorm
    {2, 1, 1, 1, 12, 12, 10, 10, 0, 29, 2, 0, 0x28}, // 10 R8G8_SNorm
    {3, 1, 1, 1, 12, 12, 11, 11, 0, 29, 3, 0, 0x28}, // 11 R8G8B8_SNorm
    {4, 1, 1, 1, 0, 12, 12, 12, 0, 29, 3, 1, 0x28}, // 12 R8G8B8A8_SNorm
    {1, 1, 1, 1, 16, 16, 13, 13, 0, 29, 1, 0, 0x50}, // 13 R8_UInt
    {2, 1, 1, 1, 16, 16, 14, 14, 0, 29, 2, 0, 0x50}, // 14 R8G8_UInt
    {3, 1, 1, 1, 16, 16, 15, 15, 0, 29, 3, 0, 0x50}, // 15 R8G8B8_UInt
    {4, 1, 1, 1, 0, 16, 16, 16, 0, 29, 3, 1, 0x50}, // 16 R8G8B8A8_UInt
    {1, 1, 1, 1, 20, 20, 17, 17, 0, 29, 1, 0, 0x60}, // 17 R8_SInt
    {2, 1, 1, 1, 20, 20, 18, 18, 0, 29, 2, 0, 0x60}, // 18 R8G8_SInt
    {3, 1, 1, 1, 20, 20, 19, 19, 0, 29, 3, 0, 0x60}, // 19 R8G8B8_SInt
    {4, 1, 1, 1, 0, 20, 20, 20, 0, 29, 3, 1, 0x60}, // 20 R8G8B8A8_SInt
    {2, 1, 1, 1, 24, 24, 21, 21, 9, 28, 1, 0, 0x18}, // 21 R16_UNorm
    {4, 1, 1, 1, 24, 24, 22, 22, 0, 23, 2, 0, 0x18}, // 22 R16G16_UNorm
    {6, 1, 1, 1, 24, 24, 23, 23, 0, 29, 3, 0, 0x18}, // 23 R16G16B16_UNorm
    {8, 1, 1, 1, 0, 24, 24, 24, 0, 10, 3, 1, 0x18}, // 24 R16G16B16A16_UNorm
    {2, 1, 1, 1, 28, 28, 25, 25, 0, 29, 1, 0, 0x28}, // 25 R16_SNorm
    {4, 1, 1, 1, 28, 28, 26, 26, 0, 29, 2, 0, 0x28}, // 26 R16G16_SNorm
    {6, 1, 1, 1, 28, 28, 27, 27, 0, 29, 3, 0, 0x28}, // 27 R16G16B16_SNorm
    {8, 1, 1, 1, 0, 28, 28, 28, 0, 29, 3, 1, 0x28}, // 28 R16G16B16A16_SNorm
    {2, 1, 1, 1, 32, 32, 29, 29, 0, 29, 1, 0, 0x50}, // 29 R16_UInt
    {4, 1, 1, 1, 32, 32, 30, 30, 0, 29, 2, 0, 0x50}, // 30 R16G16_UInt
    {6, 1, 1, 1, 32, 32, 31, 31, 0, 29, 3, 0, 0x50}, // 31 R16G16B16_UInt
    {8, 1, 1, 1, 0, 32, 32, 32, 0, 24, 3, 1, 0x50}, // 32 R16G16B16A16_UInt
    {2, 1, 1, 1, 36, 36, 33, 33, 0, 29, 1, 0, 0x60}, // 33 R16_SInt
    {4, 1, 1, 1, 36, 36, 34, 34, 0, 29, 2, 0, 0x60}, // 34 R16G16_SInt
    {6, 1, 1, 1, 36, 36, 35, 35, 0, 29, 3, 0, 0x60}, // 35 R16G16B16_SInt
    {8, 1, 1, 1, 0, 36, 36, 36, 0, 29, 3, 1, 0x60}, // 36 R16G16B16A16_SInt
    {4, 1, 1, 1, 40, 40, 37, 37, 0, 29, 1, 0, 0x50}, // 37 R32_UInt
    {8, 1, 1, 1, 40, 40, 38, 38, 0, 29, 2, 0, 0x50}, // 38 R32G32_UInt
    {12, 1, 1, 1, 40, 40, 39, 39, 0, 29, 3, 0, 0x50}, // 39 R32G32B32_UInt
    {16, 1, 1, 1, 0, 40, 40, 40, 0, 29, 3, 1, 0x50}, // 40 R32G32B32A32_UInt
    {4, 1, 1, 1, 44, 44, 41, 41, 0, 19, 1, 0, 0x60}, // 41 R32_SInt
    {8, 1, 1, 1, 44, 44, 42, 42, 0, 18, 2, 0, 0x60}, // 42 R32G32_SInt
    {12, 1, 1, 1, 44, 44, 43, 43, 0, 29, 3, 0, 0x60}, // 43 R32G32B32_SInt
    {16, 1, 1, 1, 0, 44, 44, 44, 0, 17, 3, 1, 0x60}, // 44 R32G32B32A32_SInt
    {2, 1, 1, 1, 48, 48, 45, 45, 15, 15, 1, 0, 0xA0}, // 45 R16_SFloat
    {4, 1, 1, 1, 48, 48, 46, 46, 16, 13, 2, 0, 0xA0}, // 46 R16G16_SFloat
    {6, 1, 1, 1, 48, 48, 47, 47, 0, 29, 3, 0, 0xA0}, // 47 R16G16B16_SFloat
    {8, 1, 1, 1, 52, 48, 48, 48, 17, 2, 3, 1, 0xA0}, // 48 R16G16B16A16_SFloat
    {4, 1, 1, 1, 52, 52, 49, 49, 18, 14, 1, 0, 0xA0}, // 49 R32_SFloat
    {8, 1, 1, 1, 52, 52, 50, 50, 19, 12, 2, 0, 0xA0}, // 50 R32G32_SFloat
    {12, 1, 1, 1, 52, 52, 51, 51, 23, 29, 3, 0, 0xA0}, // 51 R32G32B32_SFloat
    {16, 1, 1, 1, 0, 52, 52, 52, 20, 11, 3, 1, 0xA0}, // 52 R32G32B32A32_SFloat
    {1, 1, 1, 1, 8, 8, 53, 53, 0, 29, 1, 0, 0x18}, // 53 L8_UNorm
    {1, 1, 1, 1, 8, 54, 54, 54, 1, 29, 0, 1, 0x18}, // 54 A8_UNorm
    {2, 1, 1, 1, 54, 55, 55, 55, 0, 29, 0, 1, 0x18}, // 55 A16_UNorm
    {3, 1, 1, 1, 3, 57, 58, 56, 8, 29, 3, 0, 0x1C}, // 56 B8G8R8_SRGB
    {4, 1, 1, 1, 4, 57, 59, 57, 14, 20, 3, 1, 0x1C}, // 57 B8G8R8A8_SRGB
    {3, 1, 1, 1, 7, 59, 58, 56, 8, 29, 3, 0, 0x18}, // 58 B8G8R8_UNorm
    {4, 1, 1, 1, 8, 59, 59, 57, 14, 20, 3, 1, 0x18}, // 59 B8G8R8A8_UNorm
    {3, 1, 1, 1, 11, 61, 60, 60, 0, 29, 3, 0, 0x28}, // 60 B8G8R8_SNorm
    {4, 1, 1, 1, 12, 61, 61, 61, 0, 29, 3, 1, 0x28}, // 61 B8G8R8A8_SNorm
    {3, 1, 1, 1, 15, 63, 62, 62, 0, 29, 3, 0, 0x50}, // 62 B8G8R8_UInt
    {4, 1, 1, 1, 16, 63, 63, 63, 0, 29, 3, 1, 0x50}, // 63 B8G8R8A8_UInt
    {3, 1, 1, 1, 19, 65, 64, 64, 0, 29, 3, 0, 0x60}, // 64 B8G8R8_SInt
    {4, 1, 1, 1, 20, 65, 65, 65, 0, 29, 3, 1, 0x60}, // 65 B8G8R8A8_SInt
    {2, 1, 1, 1, 8, 66, 66, 66, 13, 29, 3, 1, 0x1A}, // 66 R4G4B4A4_UNormPack16
    {2, 1, 1, 1, 66, 67, 67, 67, 2, 5, 3, 1, 0x1A}, // 67 B4G4R4A4_UNormPack16
    {2, 1, 1, 1, 7, 66, 68, 68, 0, 29, 3, 0, 0x1A}, // 68 R5G6B5_UNormPack16
    {2, 1, 1, 1, 68, 67, 69, 69, 7, 4, 3, 0, 0x1A}, // 69 B5G6R5_UNormPack16
    {2, 1, 1, 1, 8, 66, 70, 70, 0, 29, 3, 1, 0x101A}, // 70 R5G5B5A1_UNormPack16
    {2, 1, 1, 1, 70, 67, 71, 71, 0, 6, 3, 1, 0x101A}, // 71 B5G5R5A1_UNormPack16
    {2, 1, 1, 1, 71, 66, 72, 72, 0, 29, 3, 1, 0x101A}, // 72 A1R5G5B5_UNormPack16
    {4, 1, 1, 1, 47, 48, 73, 73, 22, 29, 3, 0, 0x92}, // 73 E5B9G9R9_UFloatPack32
    {4, 1, 1, 1, 47, 48, 74, 74, 0, 22, 3, 0, 0x92}, // 74 B10G11R11_UFloatPack32
    {4, 1, 1, 1, 24, 75, 75, 75, 0, 8, 3, 1, 0x101A}, // 75 A2B10G10R10_UNormPack32
    {4, 1, 1, 1, 32, 76, 76, 76, 0, 29, 3, 1, 0x1052}, // 76 A2B10G10R10_UIntPack32
    {4, 1, 1, 1, 36, 77, 77, 77, 0, 29, 3, 1, 0x1062}, // 77 A2B10G10R10_SIntPack32
    {4, 1, 1, 1, 75, 78, 78, 78, 0, 8, 3, 1, 0x101A}, // 78 A2R10G10B10_UNormPack32
    {4, 1, 1, 1, 76, 79, 79, 79, 0, 29, 3, 1, 0x1052}, // 79 A2R10G10B10_UIntPack32
    {4, 1, 1, 1, 77, 80, 80, 80, 0, 29, 3, 1, 0x1062}, // 80 A2R10G10B10_SIntPack32
    {4, 1, 1, 1, 24, 81, 81, 81, 0, 29, 3, 1, 0x301E}, // 81 A2R10G10B10_XRSRGBPack32
    {4, 1, 1, 1, 24, 82, 82, 82, 0, 29, 3, 1, 0x301A}, // 82 A2R10G10B10_XRUNormPack32
    {4, 1, 1, 1, 24, 85, 83, 83, 0, 29, 3, 0, 0x201E}, // 83 R10G10B10_XRSRGBPack32
    {4, 1, 1, 1, 24, 86, 84, 84, 0, 27, 3, 0, 0x201A}, // 84 R10G10B10_XRUNormPack32
    {8, 1, 1, 1, 24, 85, 85, 85, 0, 29, 3, 1, 0x201E}, // 85 A10R10G10B10_XRSRGBPack32
    {8, 1, 1, 1, 24, 86, 86, 86, 0, 26, 3, 1, 0x201A}, // 86 A10R10G10B10_XRUNormPack32
    {4, 1, 1, 1, 4, 87, 88, 87, 5, 20, 3, 1, 0x1C}, // 87 A8R8G8B8_SRGB
    {4, 1, 1, 1, 8, 88, 88, 87, 5, 20, 3, 1, 0x18}, // 88 A8R8G8B8_UNorm
    {16, 1, 1, 1, 52, 89, 89, 89, 6, 29, 3, 1, 0xA0}, // 89 A32R32G32B32_SFloat
    {2, 1, 1, 1, 0, 0, 90, 90, 0, 29, 1, 0, 0x10A}, // 90 D16_UNorm
    {3, 1, 1, 1, 0, 0, 91, 91, 0, 29, 1, 0, 0x10A}, // 91 D24_UNorm
    {4, 1, 1, 1, 0, 0, 92, 92, 0, 29, 2, 0, 0x30A}, // 92 D24_UNorm_S8_UInt
    {4, 1, 1, 1, 0, 0, 93, 93, 0, 29, 1, 0, 0x182}, // 93 D32_SFloat
    {8, 1, 1, 1, 0, 0, 94, 94, 0, 29, 2, 0, 0x382}, // 94 D32_SFloat_S8_UInt
    {1, 1, 1, 1, 0, 0, 95, 95, 0, 29, 1, 0, 0x242}, // 95 S8_UInt
    {8, 4, 4, 1, 4, 100, 97, 96, 10, 29, 3, 0, 0x101D}, // 96 RGBA_DXT1_SRGB
    {8, 4, 4, 1, 8, 101, 97, 96, 10, 29, 3, 0, 0x1019}, // 97 RGBA_DXT1_UNorm
    {16, 4, 4, 1, 4, 98, 99, 98, 11, 29, 3, 1, 0x1D}, // 98 RGBA_DXT3_SRGB
    {16, 4, 4, 1, 8, 99, 99, 98, 11, 29, 3, 1, 0x19}, // 99 RGBA_DXT3_UNorm
    {16, 4, 4, 1, 4, 100, 101, 100, 12, 29, 3, 1, 0x1D}, // 100 RGBA_DXT5_SRGB
    {16, 4, 4, 1, 8, 101, 101, 100, 12, 29, 3, 1, 0x19}, // 101 RGBA_DXT5_UNorm
    {8, 4, 4, 1, 8, 0, 102, 102, 26, 29, 1, 0, 0x19}, // 102 R_BC4_UNorm
    {8, 4, 4, 1, 12, 0, 103, 103, 0, 29, 1, 0, 0x29}, // 103 R_BC4_SNorm
    {16, 4, 4, 1, 8, 0, 104, 104, 27, 29, 2, 0, 0x19}, // 104 RG_BC5_UNorm
    {16, 4, 4, 1, 12, 0, 105, 105, 0, 29, 2, 0, 0x29}, // 105 RG_BC5_SNorm
    {16, 4, 4, 1, 48, 0, 106, 106, 24, 29, 3, 0, 0x91}, // 106 RGB_BC6H_UFloat
    {16, 4, 4, 1, 48, 0, 107, 107, 0, 29, 3, 0, 0xA1}, // 107 RGB_BC6H_SFloat
    {16, 4, 4, 1, 4, 108, 109, 108, 25, 29, 3, 1, 0x1D}, // 108 RGBA_BC7_SRGB
    {16, 4, 4, 1, 8, 109, 109, 108, 25, 29, 3, 1, 0x19}, // 109 RGBA_BC7_UNorm
    {32, 16, 8, 1, 4, 114, 111, 110, 30, 29, 3, 0, 0x41D}, // 110 RGB_PVRTC_2Bpp_SRGB
    {32, 16, 8, 1, 8, 115, 111, 110, 30, 29, 3, 0, 0x419}, // 111 RGB_PVRTC_2Bpp_UNorm
    {32, 8, 8, 1, 4, 116, 113, 112, 32, 29, 3, 0, 0x41D}, // 112 RGB_PVRTC_4Bpp_SRGB
    {32, 8, 8, 1, 8, 117, 113, 112, 32, 29, 3, 0, 0x419}, // 113 RGB_PVRTC_4Bpp_UNorm
    {32, 16, 8, 1, 4, 114, 115, 114, 31, 29, 3, 1, 0x41D}, // 114 RGBA_PVRTC_2Bpp_SRGB
    {32, 16, 8, 1, 8, 115, 115, 114, 31, 29, 3, 1, 0x419}, // 115 RGBA_PVRTC_2Bpp_UNorm
    {32, 8, 8, 1, 4, 116, 117, 116, 33, 29, 3, 1, 0x41D}, // 116 RGBA_PVRTC_4Bpp_SRGB
    {32, 8, 8, 1, 8, 117, 117, 116, 33, 29, 3, 1, 0x419}, // 117 RGBA_PVRTC_4Bpp_UNorm
    {8, 4, 4, 1, 8, 124, 118, 118, 34, 29, 3, 0, 0x419}, // 118 RGB_ETC_UNorm
    {8, 4, 4, 1, 4, 123, 120, 119, 45, 29, 3, 0, 0x41D}, // 119 RGB_ETC2_SRGB
    {8, 4, 4, 1, 8, 124, 120, 119, 45, 29, 3, 0, 0x419}, // 120 RGB_ETC2_UNorm
    {8, 4, 4, 1, 4, 123, 122, 121, 46, 29, 3, 1, 0x141D}, // 121 RGB_A1_ETC2_SRGB
    {8, 4, 4, 1, 8, 124, 122, 121, 46, 29, 3, 1, 0x1419}, // 122 RGB_A1_ETC2_UNorm
    {16, 4, 4, 1, 4, 123, 124, 123, 47, 29, 3, 1, 0x41D}, // 123 RGBA_ETC2_SRGB
    {16, 4, 4, 1, 8, 124, 124, 123, 47, 29, 3, 1, 0x419}, // 124 RGBA_ETC2_UNorm
    {8, 4, 4, 1, 5, 0, 125, 125, 41, 29, 1, 0, 0x419}, // 125 R_EAC_UNorm
    {8, 4, 4, 1, 10, 0, 126, 126, 42, 29, 1, 0, 0x429}, // 126 R_EAC_SNorm
    {16, 4, 4, 1, 6, 0, 127, 127, 43, 29, 2, 0, 0x419}, // 127 RG_EAC_UNorm
    {16, 4, 4, 1, 10, 0, 128, 128, 44, 29, 2, 0, 0x429}, // 128 RG_EAC_SNorm
    {16, 4, 4, 1, 4, 129, 130, 129, 48, 29, 3, 1, 0x1D}, // 129 RGBA_ASTC4X4_SRGB
    {16, 4, 4, 1, 8, 130, 130, 129, 48, 29, 3, 1, 0x19}, // 130 RGBA_ASTC4X4_UNorm
    {16, 5, 5, 1, 4, 131, 132, 131, 49, 29, 3, 1, 0x1D}, // 131 RGBA_ASTC5X5_SRGB
    {16, 5, 5, 1, 8, 132, 132, 131, 49, 29, 3, 1, 0x19}, // 132 RGBA_ASTC5X5_UNorm
    {16, 6, 6, 1, 4, 133, 134, 133, 50, 29, 3, 1, 0x1D}, // 133 RGBA_ASTC6X6_SRGB
    {16, 6, 6, 1, 8, 134, 134, 133, 50, 29, 3, 1, 0x19}, // 134 RGBA_ASTC6X6_UNorm
    {16, 8, 8, 1, 4, 135, 136, 135, 51, 29, 3, 1, 0x1D}, // 135 RGBA_ASTC8X8_SRGB
    {16, 8, 8, 1, 8, 136, 136, 135, 51, 29, 3, 1, 0x19}, // 136 RGBA_ASTC8X8_UNorm
    {16, 10, 10, 1, 4, 137, 138, 137, 52, 29, 3, 1, 0x1D}, // 137 RGBA_ASTC10X10_SRGB
    {16, 10, 10, 1, 8, 138, 138, 137, 52, 29, 3, 1, 0x19}, // 138 RGBA_ASTC10X10_UNorm
    {16, 12, 12, 1, 4, 139, 140, 139, 53, 29, 3, 1, 0x1D}, // 139 RGBA_ASTC12X12_SRGB
    {16, 12, 12, 1, 8, 140, 140, 139, 53, 29, 3, 1, 0x19}, // 140 RGBA_ASTC12X12_UNorm
    {2, 2, 2, 2, 0, 0, 141, 141, 21, 29, 3, 0, 0x0}, // 141 YUV2
    {2, 1, 1, 1, 66, 0, 142, 142, 13, 1, 3, 1, 0x11A}, // 142 DepthAuto
    {2, 1, 1, 1, 66, 0, 143, 143, 13, 3, 3, 1, 0x11A}, // 143 ShadowAuto
    {2, 2, 2, 2, 0, 0, 144, 144, 0, 21, 3, 0, 0x0}, // 144 VideoAuto
    {16, 4, 4, 1, 73, 145, 145, 145, 66, 29, 3, 1, 0x91}, // 145 RGBA_ASTC4X4_UFloat
    {16, 5, 5, 1, 73, 146, 146, 146, 67, 29, 3, 1, 0x91}, // 146 RGBA_ASTC5X5_UFloat
    {16, 6, 6, 1, 73, 147, 147, 147, 68, 29, 3, 1, 0x91}, // 147 RGBA_ASTC6X6_UFloat
    {16, 8, 8, 1, 73, 148, 148, 148, 69, 29, 3, 1, 0x91}, // 148 RGBA_ASTC8X8_UFloat
    {16, 10, 10, 1, 73, 149, 149, 149, 70, 29, 3, 1, 0x91}, // 149 RGBA_ASTC10X10_UFloat
    {16, 12, 12, 1, 73, 150, 150, 150, 71, 29, 3, 1, 0x91}, // 150 RGBA_ASTC12X12_UFloat
};

// Linear and sRGB graphics formats of each texture format (0 where it has none).
const uint8_t kTextureFormats[kTextureFormatTableSize][2] = {
    {0, 0}, // 0
    {54, 0}, // 1 Alpha8
    {67, 0}, // 2 ARGB4444
    {7, 3}, // 3 RGB24
    {8, 4}, // 4 RGBA32
    {88, 87}, // 5 ARGB32
    {89, 0}, // 6 ARGBFloat
    {69, 0}, // 7 RGB565
    {58, 56}, // 8 BGR24
    {21, 0}, // 9 R16
    {97, 96}, // 10 DXT1
    {99, 98}, // 11 DXT3
    {101, 100}, // 12 DXT5
    {66, 0}, // 13 RGBA4444
    {59, 57}, // 14 BGRA32
    {45, 0}, // 15 RHalf
    {46, 0}, // 16 RGHalf
    {48, 0}, // 17 RGBAHalf
    {49, 0}, // 18 RFloat
    {50, 0}, // 19 RGFloat
    {52, 0}, // 20 RGBAFloat
    {141, 0}, // 21 YUY2
    {73, 0}, // 22 RGB9e5Float
    {51, 0}, // 23 RGBFloat
    {106, 0}, // 24 BC6H
    {109, 108}, // 25 BC7
    {102, 0}, // 26 BC4
    {104, 0}, // 27 BC5
    {0, 0}, // 28 DXT1Crunched
    {0, 0}, // 29 DXT5Crunched
    {111, 110}, // 30 PVRTC_RGB2
    {115, 114}, // 31 PVRTC_RGBA2
    {113, 112}, // 32 PVRTC_RGB4
    {117, 116}, // 33 PVRTC_RGBA4
    {118, 0}, // 34 ETC_RGB4
    {0, 0}, // 35
    {0, 0}, // 36
    {0, 0}, // 37
    {0, 0}, // 38
    {0, 0}, // 39
    {0, 0}, // 40
    {125, 0}, // 41 EAC_R
    {126, 0}, // 42 EAC_R_SIGNED
    {127, 0}, // 43 EAC_RG
    {128, 0}, // 44 EAC_RG_SIGNED
    {120, 119}, // 45 ETC2_RGB
    {122, 121}, // 46 ETC2_RGBA1
    {124, 123}, // 47 ETC2_RGBA8
    {130, 129}, // 48 ASTC_4x4
    {132, 131}, // 49 ASTC_5x5
    {134, 133}, // 50 ASTC_6x6
    {136, 135}, // 51 ASTC_8x8
    {138, 137}, // 52 ASTC_10x10
    {140, 139}, // 53 ASTC_12x12
    {0, 0}, // 54
    {0, 0}, // 55
    {0, 0}, // 56
    {0, 0}, // 57
    {0, 0}, // 58
    {0, 0}, // 59
    {0, 0}, // 60
    {0, 0}, // 61
    {6, 2}, // 62 RG16
    {5, 1}, // 63 R8
    {0, 0}, // 64 ETC_RGB4Crunched
    {0, 0}, // 65 ETC2_RGBA8Crunched
    {145, 0}, // 66 ASTC_HDR_4x4
    {146, 0}, // 67 ASTC_HDR_5x5
    {147, 0}, // 68 ASTC_HDR_6x6
    {148, 0}, // 69 ASTC_HDR_8x8
    {149, 0}, // 70 ASTC_HDR_10x10
    {150, 0}, // 71 ASTC_HDR_12x12
};

// Linear and sRGB graphics formats of each render-texture format; rows 7 and 9 (the device's
// defaults) are empty here.
const uint8_t kRenderTextureFormats[kRenderTextureFormatCount][2] = {
    {8, 4},    {142, 0}, {48, 0}, {143, 0}, {69, 0},   {67, 0},  {71, 0},  {0, 0},  {75, 0},  {0, 0},
    {24, 0},   {52, 0},  {50, 0}, {46, 0},  {49, 0},   {45, 0},  {5, 0},   {44, 0}, {42, 0},  {41, 0},
    {59, 57},  {144, 0}, {74, 0}, {22, 0},  {32, 0},   {6, 0},   {86, 85}, {84, 83}, {21, 0},
};

// Takes the sRGB column only when it is both asked for and filled in; a 0 there means the row has
// no sRGB form, and the linear number stands in. The RGBA32 row {8, 4} gives 4 with srgb true and
// 8 with srgb false, while the BC4 row {102, 0} gives 102 both times. A caller that must know
// whether it really got an sRGB format has to test the result with IsSRGBFormat, not rely on the
// argument it passed. A {0, 0} row gives 0 either way, so codes without a format need no branch of
// their own.
int32_t PickColumn(const uint8_t (&row)[2], bool srgb)
{
    return srgb && row[1] != 0 ? row[1] : row[0];
}
// Display names by format: the identifier with spaces for underscores, the luminance, alpha and
// YUV formats spelt out.
const char* const kDisplayNames[kGraphicsFormatCount] = {
    "None", "R8 SRGB", "R8G8 SRGB", "R8G8B8 SRGB", "R8G8B8A8 SRGB", "R8 UNorm", "R8G8 UNorm", "R8G8B8 UNorm",
    "R8G8B8A8 UNorm", "R8 SNorm", "R8G8 SNorm", "R8G8B8 SNorm", "R8G8B8A8 SNorm", "R8 UInt", "R8G8 UInt",
    "R8G8B8 UInt", "R8G8B8A8 UInt", "R8 SInt", "R8G8 SInt", "R8G8B8 SInt", "R8G8B8A8 SInt", "R16 UNorm",
    "R16G16 UNorm", "R16G16B16 UNorm", "R16G16B16A16 UNorm", "R16 SNorm", "R16G16 SNorm", "R16G16B16 SNorm",
    "R16G16B16A16 SNorm", "R16 UInt", "R16G16 UInt", "R16G16B16 UInt", "R16G16B16A16 UInt", "R16 SInt",
    "R16G16 SInt", "R16G16B16 SInt", "R16G16B16A16 SInt", "R32 UInt", "R32G32 UInt", "R32G32B32 UInt",
    "R32G32B32A32 UInt", "R32 SInt", "R32G32 SInt", "R32G32B32 SInt", "R32G32B32A32 SInt", "R16 SFloat",
    "R16G16 SFloat", "R16G16B16 SFloat", "R16G16B16A16 SFloat", "R32 SFloat", "R32G32 SFloat", "R32G32B32 SFloat",
    "R32G32B32A32 SFloat", "Luminance8 UNorm", "Alpha8 UNorm", "Alpha16 UNorm", "B8G8R8 SRGB", "B8G8R8A8 SRGB",
    "B8G8R8 UNorm", "B8G8R8A8 UNorm", "B8G8R8 SNorm", "B8G8R8A8 SNorm", "B8G8R8 UInt", "B8G8R8A8 UInt",
    "B8G8R8 SInt", "B8G8R8A8 SInt", "R4G4B4A4 UNormPack16", "B4G4R4A4 UNormPack16", "R5G6B5 UNormPack16",
    "B5G6R5 UNormPack16", "R5G5B5A1 UNormPack16", "B5G5R5A1 UNormPack16", "A1R5G5B5 UNormPack16",
    "E5B9G9R9 UFloatPack32", "B10G11R11 UFloatPack32", "A2B10G10R10 UNormPack32", "A2B10G10R10 UIntPack32",
    "A2B10G10R10 SIntPack32", "A2R10G10B10 UNormPack32", "A2R10G10B10 UIntPack32", "A2R10G10B10 SIntPack32",
    "A2R10G10B10 XRSRGBPack32", "A2R10G10B10 XRUNormPack32", "R10G10B10 XRSRGBPack32", "R10G10B10 XRUNormPack32",
    "A10R10G10B10 XRSRGBPack32", "A10R10G10B10 XRUNormPack32", "A8R8G8B8 SRGB", "A8R8G8B8 UNorm",
    "A32R32G32B32 SFloat", "D16 UNorm", "D24 UNorm", "D24 UNorm S8 UInt", "D32 SFloat", "D32 SFloat S8 UInt",
    "S8 UInt", "RGBA DXT1 SRGB", "RGBA DXT1 UNorm", "RGBA DXT3 SRGB", "RGBA DXT3 UNorm", "RGBA DXT5 SRGB",
    "RGBA DXT5 UNorm", "R BC4 UNorm", "R BC4 SNorm", "RG BC5 UNorm", "RG BC5 SNorm", "RGB BC6H UFloat",
    "RGB BC6H SFloat", "RGBA BC7 SRGB", "RGBA BC7 UNorm", "RGB PVRTC 2Bpp SRGB", "RGB PVRTC 2Bpp UNorm",
    "RGB PVRTC 4Bpp SRGB", "RGB PVRTC 4Bpp UNorm", "RGBA PVRTC 2Bpp SRGB", "RGBA PVRTC 2Bpp UNorm",
    "RGBA PVRTC 4Bpp SRGB", "RGBA PVRTC 4Bpp UNorm", "RGB ETC UNorm", "RGB ETC2 SRGB", "RGB ETC2 UNorm",
    "RGB A1 ETC2 SRGB", "RGB A1 ETC2 UNorm", "RGBA ETC2 SRGB", "RGBA ETC2 UNorm", "R EAC UNorm", "R EAC SNorm",
    "RG EAC UNorm", "RG EAC SNorm", "RGBA ASTC4X4 SRGB", "RGBA ASTC4X4 UNorm", "RGBA ASTC5X5 SRGB",
    "RGBA ASTC5X5 UNorm", "RGBA ASTC6X6 SRGB", "RGBA ASTC6X6 UNorm", "RGBA ASTC8X8 SRGB", "RGBA ASTC8X8 UNorm",
    "RGBA ASTC10X10 SRGB", "RGBA ASTC10X10 UNorm", "RGBA ASTC12X12 SRGB", "RGBA ASTC12X12 UNorm", "YUV", "DepthAuto",
    "ShadowAuto", "VideoAuto", "RGBA ASTC4X4 UFloat", "RGBA ASTC5X5 UFloat", "RGBA ASTC6X6 UFloat",
    "RGBA ASTC8X8 UFloat", "RGBA ASTC10X10 UFloat", "RGBA ASTC12X12 UFloat",
};
} // namespace GraphicsFormatCpp

// The reference points into constant static storage, so it stays valid for the whole run and may
// be kept. The header's inline flag and column queries read through here and inherit the row 0
// fallback: for -1 or 151, IsCompressedFormat and IsSRGBFormat are false, the linear and sRGB
// columns are 0 and the render-texture column is 29, its none value. Row 0 also has block extents
// of 0, so code that divides by an extent must check it first.
const GraphicsFormatDesc& GetGraphicsFormatDesc(int32_t format)
{
    // The table is declared with kGraphicsFormatCount rows. If that count grows without a matching
    // initializer, the language fills the new rows with zeros, and a renderTextureFormat of 0 then
    // reads as the real render-texture format 0 instead of the none value 29.
    return GraphicsFormatCpp::kDescs[IsValidGraphicsFormat(format) ? format : kGraphicsFormatNone];
}

// Not an exact inverse of GetLegacyTextureFormat, because unrelated graphics formats can share a
// texture format: 142 reports texture format 13, and row 13 leads back to 66. An sRGB pair also
// shares one code, so the flag has to be carried along with it: 87 and 88 both report 5, and row 5
// gives 87 with srgb true and 88 with srgb false.
int32_t GetGraphicsFormatOfTextureFormat(int32_t textureFormat, bool srgb)
{
    // Only codes beyond the ends of the table are caught here. Unused codes inside it, such as 35
    // to 40 and 54 to 61, pass this test and get their 0 from {0, 0} rows. Those rows must stay,
    // since a row's position is its code and removing one would shift all that follow.
    if (textureFormat < 0 || textureFormat >= kTextureFormatTableSize)
        return kGraphicsFormatNone;
    return GraphicsFormatCpp::PickColumn(GraphicsFormatCpp::kTextureFormats[textureFormat], srgb);
}

// A result of 0 has more than one meaning: it comes back for codes outside the table and also for
// the device defaults 7 and 9, so a caller has to resolve those two before taking 0 as no format.
// Only rows 0, 20, 26 and 27 have an sRGB column; elsewhere the flag changes nothing, and code 16
// gives 5 either way. The mapping does not always undo GetLegacyRenderTextureFormat: 78 reports 8,
// and row 8 gives 75.
int32_t GetGraphicsFormatOfRenderTextureFormatTable(int32_t renderTextureFormat, bool srgb)
{
    // kRenderTextureFormatNone is 29, equal to the row count, so it fails this test and becomes
    // format 0. The result of GetLegacyRenderTextureFormat can therefore be passed in without a
    // separate check for none.
    if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatCount)
        return kGraphicsFormatNone;
    return GraphicsFormatCpp::PickColumn(GraphicsFormatCpp::kRenderTextureFormats[renderTextureFormat], srgb);
}

namespace GraphicsFormatCpp
{
// 8-bit unsigned normalized and sRGB formats, the 16-bit and packed 16-bit ones, the float ones.
const uint8_t kCPUAccessible[22] = {3, 4, 5, 6, 7, 8, 21, 45, 46, 48, 49, 50, 52, 54, 57, 58, 59, 66, 67, 68, 69, 88};
// The 8-bit-per-channel formats a 32-bit colour converts into without loss.
const uint8_t kSetPixels32[13] = {3, 4, 5, 6, 7, 8, 54, 56, 57, 58, 59, 87, 88};
// The render targets a readback converts from.
const uint8_t kReadPixels[13] = {4, 5, 6, 7, 8, 45, 46, 48, 49, 50, 52, 57, 59};

// The list length is deduced from the array reference, so the scan covers the whole array as
// declared, not just the entries written out. The lists state their sizes explicitly: removing an
// entry without lowering the size would leave a trailing 0 and make format 0 a member. The scan is
// linear and does not depend on the entries being sorted.
template <size_t N> bool Contains(const uint8_t (&list)[N], int32_t format)
{
    for (uint8_t entry : list)
    {
        // The byte entry is widened to int for the comparison; the format is not cut down to a
        // byte. So 260 does not match 4, and a negative value matches nothing, which is why the
        // callers need no range check.
        if (entry == format)
            return true;
    }
    return false;
}
} // namespace GraphicsFormatCpp

// Membership goes by exact number and does not follow from the descriptor flags or from sRGB
// pairing: 88 is listed while its sRGB form 87 is not. Pass the format itself, not its linear
// form, or the answer can change. No compressed format is in the list, and format 0 gives false.
bool IsCPUAccessibleFormat(int32_t format)
{
    return GraphicsFormatCpp::Contains(GraphicsFormatCpp::kCPUAccessible, format);
}

// Neither this list nor the CPU-access list contains the other: 56 and 87 are only here, while 45
// and 66 are only there. A true result from one query says nothing about the other.
bool IsSetPixels32Format(int32_t format)
{
    return GraphicsFormatCpp::Contains(GraphicsFormatCpp::kSetPixels32, format);
}

// Tells only whether the number is listed, not whether a device can render to the format;
// AddFormatAccessUsages combines it with the render bit. Both forms of a pair are listed where
// both count, as with 4 and 8 or 57 and 59.
bool IsReadPixelsFormat(int32_t format)
{
    return GraphicsFormatCpp::Contains(GraphicsFormatCpp::kReadPixels, format);
}

// The masks array must hold at least kGraphicsFormatCount entries, indexed by format number, and
// the sample and render bits must be filled in before the call, since everything added here is
// derived from them. Bits are only ever added, so usages the device set itself are kept. A second
// call with the same arguments changes nothing, because the bits that are tested are never among
// those that are written.
void AddFormatAccessUsages(uint32_t* masks, int32_t extraReadPixelsFormat)
{
    // Bits 0 and 4 are the inputs: sampling leads to the CPU read and write usages, rendering
    // leads to readback.
    constexpr uint32_t kSample = 1u << 0, kRender = 1u << 4;
    // Bits 6 to 9 are the outputs. The local kSetPixels32 and kReadPixels are single bits; the
    // arrays of the same names in GraphicsFormatCpp are reached only through the Is...Format
    // queries.
    constexpr uint32_t kGetPixels = 1u << 6, kSetPixels = 1u << 7, kSetPixels32 = 1u << 8, kReadPixels = 1u << 9;
    // Starting at 1 leaves the entry for format 0 untouched. It also makes an
    // extraReadPixelsFormat of 0 mean none, because no format in the loop can equal it.
    for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
    {
        // A reference, so that the steps below change the caller's array and not a local copy.
        uint32_t& mask = masks[format];
        // A format that cannot be sampled gets no CPU usages, even if it is listed. For a sampled
        // and rendered format 8 the mask 0x11 gains bits 6, 7 and 8 in this block and bit 9 below,
        // ending as 0x3D1.
        if ((mask & kSample) != 0)
        {
            // Compressed formats gain the read bit without the write bit: a sampled format 101
            // goes from 0x1 to 0x41. A sampled format that is neither listed nor compressed, such
            // as 13, gains nothing from this pair of branches.
            if (IsCPUAccessibleFormat(format))
                mask |= kGetPixels | kSetPixels;
            else if (IsCompressedFormat(format))
                mask |= kGetPixels;
            // Tested on its own and not inside the CPU-access branch, because 56 and 87 fail that
            // test and would lose this usage. A sampled format 56 goes from 0x1 to 0x101.
            if (IsSetPixels32Format(format))
                mask |= kSetPixels32;
        }
        // Readback depends on rendering alone, so a render target that cannot be sampled still
        // qualifies. The extra format needs the render bit as well: with 75 passed as the extra, a
        // mask of 0x11 becomes 0x211, while a mask of 0x1 stays as it is.
        if ((mask & kRender) != 0 && (IsReadPixelsFormat(format) || format == extraReadPixelsFormat))
            mask |= kReadPixels;
    }
}

// Returns a string literal that lives for the whole run, so the caller must not free it and may
// keep the pointer. The result is not null while the table has a name for every format; raising
// kGraphicsFormatCount without adding names would leave null pointers at the end. A result of
// "None" does not tell format 0 apart from an invalid number.
const char* GetGraphicsFormatDisplayName(int32_t format)
{
    return GraphicsFormatCpp::kDisplayNames[IsValidGraphicsFormat(format) ? format : 0];
}

// Counts the blocks needed to cover the image in each direction and multiplies by the bytes per
// block. A 10 x 6 image in format 97, with 8-byte blocks of 4 x 4, takes 3 x 2 blocks and 48
// bytes; in format 8, with 4-byte blocks of 1 x 1, it takes 240. The result covers one level of
// one slice, tightly packed: the block depth, further mip levels and row padding do not enter into
// it.
size_t ComputeGraphicsFormatImageSize(int32_t width, int32_t height, int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // Must come before the divisions. Row 0, which also stands in for invalid formats, is the only
    // one with block extents of 0 and would divide by zero. Rejecting non-positive sizes here also
    // matters for the casts below, where a negative width would turn into a huge unsigned value.
    if (width <= 0 || height <= 0 || desc.blockWidth == 0 || desc.blockHeight == 0)
        return 0;
    // Adding blockWidth - 1 rounds the division up, so a partly covered block counts as a whole
    // one: a width of 10 with blocks of 4 gives 13 / 4 = 3, and a width of 1 still gives 1. The
    // cast comes before the addition because a width near the int32_t maximum would overflow in
    // signed arithmetic.
    const size_t columns = (static_cast<size_t>(width) + desc.blockWidth - 1) / desc.blockWidth;
    // Rounded up separately from the columns because blocks need not be square: in format 111,
    // with blocks of 16 x 8, a 20 x 20 image takes 2 columns and 3 rows, 192 bytes at 32 bytes a
    // block.
    const size_t rows = (static_cast<size_t>(height) + desc.blockHeight - 1) / desc.blockHeight;
    // Both counts are already size_t, so the whole product is computed at that width and not in
    // int.
    return columns * rows * desc.blockBytes;
}
