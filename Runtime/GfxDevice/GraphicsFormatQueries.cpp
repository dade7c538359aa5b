/*
 * Answers questions about a pixel format by its number: which channels it stores, what it is
 * called, and how many bytes its images and mip levels take. Two tables are indexed directly by
 * that number, and the rest is worked out from the descriptor that GetGraphicsFormatDesc returns.
 * The size queries build on each other: ComputeTextureSize adds up mip levels, each of which is
 * sized as a single image, while ComputeMipChainSize counts blocks on its own. Display names are
 * built together on the first request and then kept.
 */
#include "Runtime/GfxDevice/GraphicsFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace GraphicsFormatQueriesCpp
{
// The row number is the format number, so a row added, dropped or moved shifts the answer for
// every format after it. Values up to kSwizzleA pick a stored channel; BuildFormatString skips the
// higher ones because they name none. Row 59, {2, 1, 0, 3}, therefore reads as the letters BGRA,
// and row 5, {0, 4, 4, 5}, as R alone.
const GraphicsFormatSwizzles kSwizzles[kGraphicsFormatCount] = {
    {{4, 4, 4, 5}}, // 0 None
    {{0, 4, 4, 5}}, // 1 R8_SRGB
    {{0, 1, 4, 5}}, // 2 R8G8_SRGB
    {{0, 1, 2, 5}}, // 3 R8G8B8_SRGB
    {{0, 1, 2, 3}}, // 4 R8G8B8A8_SRGB
    {{0, 4, 4, 5}}, // 5 R8_UNorm
    {{0, 1, 4, 5}}, // 6 R8G8_UNorm
    {{0, 1, 2, 5}}, // 7 R8G8B8_UNorm
    {{0, 1, 2, 3}}, // 8 R8G8B8A8_UNorm
    {{0, 4, 4, 5}}, // 9 R8_SNorm
    {{0, 1, 4, 5}}, // 10 R8G8_SNorm
    {{0, 1, 2, 5}}, // 11 R8G8B8_SNorm
    {{0, 1, 2, 3}}, // 12 R8G8B8A8_SNorm
    {{0, 4, 4, 5}}, // 13 R8_UInt
    {{0, 1, 4, 5}}, // 14 R8G8_UInt
    {{0, 1, 2, 5}}, // 15 R8G8B8_UInt
    {{0, 1, 2, 3}}, // 16 R8G8B8A8_UInt
    {{0, 4, 4, 5}}, // 17 R8_SInt
    {{0, 1, 4, 5}}, // 18 R8G8_SInt
    {{0, 1, 2, 5}}, // 19 R8G8B8_SInt
    {{0, 1, 2, 3}}, // 20 R8G8B8A8_SInt
    {{0, 4, 4, 5}}, // 21 R16_UNorm
    {{0, 1, 4, 5}}, // 22 R16G16_UNorm
    {{0, 1, 2, 5}}, // 23 R16G16B16_UNorm
    {{0, 1, 2, 3}}, // 24 R16G16B16A16_UNorm
    {{0, 4, 4, 5}}, // 25 R16_SNorm
    {{0, 1, 4, 5}}, // 26 R16G16_SNorm
    {{0, 1, 2, 5}}, // 27 R16G16B16_SNorm
    {{0, 1, 2, 3}}, // 28 R16G16B16A16_SNorm
    {{0, 4, 4, 5}}, // 29 R16_UInt
    {{0, 1, 4, 5}}, // 30 R16G16_UInt
    {{0, 1, 2, 5}}, // 31 R16G16B16_UInt
    {{0, 1, 2, 3}}, // 32 R16G16B16A16_UInt
    {{0, 4, 4, 5}}, // 33 R16_SInt
    {{0, 1, 4, 5}}, // 34 R16G16_SInt
    {{0, 1, 2, 5}}, // 35 R16G16B16_SInt
    {{0, 1, 2, 3}}, // 36 R16G16B16A16_SInt
    {{0, 4, 4, 5}}, // 37 R32_UInt
    {{0, 1, 4, 5}}, // 38 R32G32_UInt
    {{0, 1, 2, 5}}, // 39 R32G32B32_UInt
    {{0, 1, 2, 3}}, // 40 R32G32B32A32_UInt
    {{0, 4, 4, 5}}, // 41 R32_SInt
    {{0, 1, 4, 5}}, // 42 R32G32_SInt
    {{0, 1, 2, 5}}, // 43 R32G32B32_SInt
    {{0, 1, 2, 3}}, // 44 R32G32B32A32_SInt
    {{0, 4, 4, 5}}, // 45 R16_SFloat
    {{0, 1, 4, 5}}, // 46 R16G16_SFloat
    {{0, 1, 2, 5}}, // 47 R16G16B16_SFloat
    {{0, 1, 2, 3}}, // 48 R16G16B16A16_SFloat
    {{0, 4, 4, 5}}, // 49 R32_SFloat
    {{0, 1, 4, 5}}, // 50 R32G32_SFloat
    {{0, 1, 2, 5}}, // 51 R32G32B32_SFloat
    {{0, 1, 2, 3}}, // 52 R32G32B32A32_SFloat
    {{4, 4, 4, 0}}, // 53 L8_UNorm
    {{4, 4, 4, 0}}, // 54 A8_UNorm
    {{4, 4, 4, 0}}, // 55 A16_UNorm
    {{2, 1, 0, 5}}, // 56 B8G8R8_SRGB
    {{2, 1, 0, 3}}, // 57 B8G8R8A8_SRGB
    {{2, 1, 0, 5}}, // 58 B8G8R8_UNorm
    {{2, 1, 0, 3}}, // 59 B8G8R8A8_UNorm
    {{2, 1, 0, 5}}, // 60 B8G8R8_SNorm
    {{2, 1, 0, 3}}, // 61 B8G8R8A8_SNorm
    {{2, 1, 0, 5}}, // 62 B8G8R8_UInt
    {{2, 1, 0, 3}}, // 63 B8G8R8A8_UInt
    {{2, 1, 0, 5}}, // 64 B8G8R8_SInt
    {{2, 1, 0, 3}}, // 65 B8G8R8A8_SInt
    {{0, 1, 2, 3}}, // 66 R4G4B4A4_UNormPack16
    {{2, 1, 0, 3}}, // 67 B4G4R4A4_UNormPack16
    {{0, 1, 2, 5}}, // 68 R5G6B5_UNormPack16
    {{0, 1, 2, 5}}, // 69 B5G6R5_UNormPack16
    {{0, 1, 2, 3}}, // 70 R5G5B5A1_UNormPack16
    {{2, 1, 0, 3}}, // 71 B5G5R5A1_UNormPack16
    {{0, 1, 2, 3}}, // 72 A1R5G5B5_UNormPack16
    {{0, 1, 2, 5}}, // 73 E5B9G9R9_UFloatPack32
    {{0, 1, 2, 5}}, // 74 B10G11R11_UFloatPack32
    {{0, 1, 2, 3}}, // 75 A2B10G10R10_UNormPack32
    {{0, 1, 2, 3}}, // 76 A2B10G10R10_UIntPack32
    {{0, 1, 2, 3}}, // 77 A2B10G10R10_SIntPack32
    {{2, 1, 0, 3}}, // 78 A2R10G10B10_UNormPack32
    {{2, 1, 0, 3}}, // 79 A2R10G10B10_UIntPack32
    {{2, 1, 0, 3}}, // 80 A2R10G10B10_SIntPack32
    {{2, 1, 0, 3}}, // 81 A2R10G10B10_XRSRGBPack32
    {{2, 1, 0, 3}}, // 82 A2R10G10B10_XRUNormPack32
    {{2, 1, 0, 5}}, // 83 R10G10B10_XRSRGBPack32
    {{2, 1, 0, 5}}, // 84 R10G10B10_XRUNormPack32
    {{2, 1, 0, 3}}, // 85 A10R10G10B10_XRSRGBPack32
    {{2, 1, 0, 3}}, // 86 A10R10G10B10_XRUNormPack32
    {{3, 0, 1, 2}}, // 87 A8R8G8B8_SRGB
    {{3, 0, 1, 2}}, // 88 A8R8G8B8_UNorm
    {{3, 0, 1, 2}}, // 89 A32R32G32B32_SFloat
    {{0, 1, 2, 3}}, // 90 D16_UNorm
    {{0, 1, 2, 3}}, // 91 D24_UNorm
    {{0, 1, 2, 3}}, // 92 D24_UNorm_S8_UInt
    {{0, 1, 2, 3}}, // 93 D32_SFloat
    {{0, 1, 2, 3}}, // 94 D32_SFloat_S8_UInt
    {{0, 1, 2, 3}}, // 95 S8_UInt
    {{0, 1, 2, 5}}, // 96 RGBA_DXT1_SRGB
    {{0, 1, 2, 5}}, // 97 RGBA_DXT1_UNorm
    {{0, 1, 2, 3}}, // 98 RGBA_DXT3_SRGB
    {{0, 1, 2, 3}}, // 99 RGBA_DXT3_UNorm
    {{0, 1, 2, 3}}, // 100 RGBA_DXT5_SRGB
    {{0, 1, 2, 3}}, // 101 RGBA_DXT5_UNorm
    {{0, 4, 4, 5}}, // 102 R_BC4_UNorm
    {{0, 4, 4, 5}}, // 103 R_BC4_SNorm
    {{0, 1, 4, 5}}, // 104 RG_BC5_UNorm
    {{0, 1, 4, 5}}, // 105 RG_BC5_SNorm
    {{0, 1, 2, 5}}, // 106 RGB_BC6H_UFloat
    {{0, 1, 2, 5}}, // 107 RGB_BC6H_SFloat
    {{0, 1, 2, 3}}, // 108 RGBA_BC7_SRGB
    {{0, 1, 2, 3}}, // 109 RGBA_BC7_UNorm
    {{0, 1, 2, 5}}, // 110 RGB_PVRTC_2Bpp_SRGB
    {{0, 1, 2, 5}}, // 111 RGB_PVRTC_2Bpp_UNorm
    {{0, 1, 2, 5}}, // 112 RGB_PVRTC_4Bpp_SRGB
    {{0, 1, 2, 5}}, // 113 RGB_PVRTC_4Bpp_UNorm
    {{0, 1, 2, 3}}, // 114 RGBA_PVRTC_2Bpp_SRGB
    {{0, 1, 2, 3}}, // 115 RGBA_PVRTC_2Bpp_UNorm
    {{0, 1, 2, 3}}, // 116 RGBA_PVRTC_4Bpp_SRGB
    {{0, 1, 2, 3}}, // 117 RGBA_PVRTC_4Bpp_UNorm
    {{0, 1, 2, 5}}, // 118 RGB_ETC_UNorm
    {{0, 1, 2, 5}}, // 119 RGB_ETC2_SRGB
    {{0, 1, 2, 5}}, // 120 RGB_ETC2_UNorm
    {{0, 1, 2, 3}}, // 121 RGB_A1_ETC2_SRGB
    {{0, 1, 2, 3}}, // 122 RGB_A1_ETC2_UNorm
    {{0, 1, 2, 3}}, // 123 RGBA_ETC2_SRGB
    {{0, 1, 2, 3}}, // 124 RGBA_ETC2_UNorm
    {{0, 4, 4, 5}}, // 125 R_EAC_UNorm
    {{0, 4, 4, 5}}, // 126 R_EAC_SNorm
    {{0, 1, 4, 5}}, // 127 RG_EAC_UNorm
    {{0, 1, 4, 5}}, // 128 RG_EAC_SNorm
    {{0, 1, 2, 3}}, // 129 RGBA_ASTC4X4_SRGB
    {{0, 1, 2, 3}}, // 130 RGBA_ASTC4X4_UNorm
    {{0, 1, 2, 3}}, // 131 RGBA_ASTC5X5_SRGB
    {{0, 1, 2, 3}}, // 132 RGBA_ASTC5X5_UNorm
    {{0, 1, 2, 3}}, // 133 RGBA_ASTC6X6_SRGB
    {{0, 1, 2, 3}}, // 134 RGBA_ASTC6X6_UNorm
    {{0, 1, 2, 3}}, // 135 RGBA_ASTC8X8_SRGB
    {{0, 1, 2, 3}}, // 136 RGBA_ASTC8X8_UNorm
    {{0, 1, 2, 3}}, // 137 RGBA_ASTC10X10_SRGB
    {{0, 1, 2, 3}}, // 138 RGBA_ASTC10X10_UNorm
    {{0, 1, 2, 3}}, // 139 RGBA_ASTC12X12_SRGB
    {{0, 1, 2, 3}}, // 140 RGBA_ASTC12X12_UNorm
    {{4, 4, 4, 5}}, // 141 YUV2
    {{0, 1, 2, 3}}, // 142 DepthAuto
    {{0, 1, 2, 3}}, // 143 ShadowAuto
    {{4, 4, 4, 5}}, // 144 VideoAuto
    {{0, 1, 2, 3}}, // 145 RGBA_ASTC4X4_UFloat
    {{0, 1, 2, 3}}, // 146 RGBA_ASTC5X5_UFloat
    {{0, 1, 2, 3}}, // 147 RGBA_ASTC6X6_UFloat
    {{0, 1, 2, 3}}, // 148 RGBA_ASTC8X8_UFloat
    {{0, 1, 2, 3}}, // 149 RGBA_ASTC10X10_UFloat
    {{0, 1, 2, 3}}, // 150 RGBA_ASTC12X12_UFloat
};

// Indexed by format number like kSwizzles, and the order must match it. BuildFormatString takes
// the text of packed and compressed formats from here, so a new format of either kind needs its
// name in this table. Names may repeat: 75 to 77 share one and differ only in the number type that
// is appended later.
const char* const kShortNames[kGraphicsFormatCount] = {
    "None", // 0
    "", // 1
    "", // 2
    "", // 3
    "", // 4
    "", // 5
    "", // 6
    "", // 7
    "", // 8
    "", // 9
    "", // 10
    "", // 11
    "", // 12
    "", // 13
    "", // 14
    "", // 15
    "", // 16
    "", // 17
    "", // 18
    "", // 19
    "", // 20
    "", // 21
    "", // 22
    "", // 23
    "", // 24
    "", // 25
    "", // 26
    "", // 27
    "", // 28
    "", // 29
    "", // 30
    "", // 31
    "", // 32
    "", // 33
    "", // 34
    "", // 35
    "", // 36
    "", // 37
    "", // 38
    "", // 39
    "", // 40
    "", // 41
    "", // 42
    "", // 43
    "", // 44
    "", // 45
    "", // 46
    "", // 47
    "", // 48
    "", // 49
    "", // 50
    "", // 51
    "", // 52
    "", // 53
    "", // 54
    "", // 55
    "", // 56
    "", // 57
    "", // 58
    "", // 59
    "", // 60
    "", // 61
    "", // 62
    "", // 63
    "", // 64
    "", // 65
    "RGBA4", // 66
    "BGRA4", // 67
    "R5G6B5", // 68
    "B5G6B5", // 69
    "RGB5A1", // 70
    "BGR5A1", // 71
    "A1RGB5", // 72
    "RGB9E5", // 73
    "RG11B10", // 74
    "RGB10A2", // 75
    "RGB10A2", // 76
    "RGB10A2", // 77
    "BGR10A2", // 78
    "BGR10A2", // 79
    "BGR10A2", // 80
    "BGR10A2XR", // 81
    "BGR10A2XR", // 82
    "BGR10XR", // 83
    "BGR10XR", // 84
    "BGRA10XR", // 85
    "BGRA10XR", // 86
    "", // 87
    "", // 88
    "", // 89
    "D16 UNorm", // 90
    "D24 UNorm", // 91
    "D24 UNorm S8 UInt", // 92
    "D32 SFloat", // 93
    "D32 SFloat S8 UInt", // 94
    "S8 UInt", // 95
    "DXT1", // 96
    "DXT1", // 97
    "DXT3", // 98
    "DXT3", // 99
    "DXT5", // 100
    "DXT5", // 101
    "BC4", // 102
    "BC4", // 103
    "BC5", // 104
    "BC5", // 105
    "BC6H", // 106
    "BC6H", // 107
    "BC7", // 108
    "BC7", // 109
    "PVRTC 2BPP", // 110
    "PVRTC 2BPP", // 111
    "PVRTC 4BPP", // 112
    "PVRTC 4BPP", // 113
    "PVRTC 2BPP", // 114
    "PVRTC 2BPP", // 115
    "PVRTC 4BPP", // 116
    "PVRTC 4BPP", // 117
    "ETC", // 118
    "ETC2", // 119
    "ETC2", // 120
    "ETC2 punchthrough", // 121
    "ETC2 punchthrough", // 122
    "ETC2", // 123
    "ETC2", // 124
    "EAC", // 125
    "EAC", // 126
    "EAC", // 127
    "EAC", // 128
    "ASTC4X4", // 129
    "ASTC4X4", // 130
    "ASTC5X5", // 131
    "ASTC5X5", // 132
    "ASTC6X6", // 133
    "ASTC6X6", // 134
    "ASTC8X8", // 135
    "ASTC8X8", // 136
    "ASTC10X10", // 137
    "ASTC10X10", // 138
    "ASTC12X12", // 139
    "ASTC12X12", // 140
    "YUV", // 141
    "RGBA4", // 142
    "RGBA4", // 143
    "Video", // 144
    "ASTC4X4", // 145
    "ASTC5X5", // 146
    "ASTC6X6", // 147
    "ASTC8X8", // 148
    "ASTC10X10", // 149
    "ASTC12X12", // 150
};

// Both ends of this range are inclusive and rely on the numbering of the tables above, where 110
// is the first PVRTC format and 128 the last EAC one.
constexpr int32_t kFirstBitsPerPixelFormat = 110; // PVRTC, ETC, ETC2 and EAC: sized by bits per pixel
constexpr int32_t kLastBitsPerPixelFormat = 128;
constexpr int32_t kLuminance8 = 53;
constexpr int32_t kYUV2 = 141;
constexpr int32_t kVideoAuto = 144;
// Counts the terminating zero, so a name holds at most 47 characters and a longer one is cut.
constexpr size_t kFormatStringCapacity = 48;

// Rounds up for values of zero or more and a positive divisor: 5 over 4 is (5 + 3) / 4 = 2, while
// 4 over 4 stays 1. Callers must rule out a zero divisor first.
int32_t CeilDiv(int32_t value, int32_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// Counts the shifts needed to reach zero, starting from -1: 5 goes to 2, 1 and 0 in three shifts,
// which gives 2. An input of 0 never enters the loop and gives -1.
int32_t FloorLog2(uint32_t value)
{
    int32_t log = -1;
    while (value != 0)
    {
        value >>= 1;
        ++log;
    }
    return log;
}

// True when the block holds exactly componentBytes for each component of each pixel. A one-pixel
// block of 8 bytes with four components matches 2 but not 4. Packed floats match neither size:
// three components in 4 bytes would need 6 or 12. Compressed formats are ruled out first, since
// their block size says nothing about the width of a component.
bool HasComponentBytes(int32_t format, int32_t componentBytes)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if ((desc.flags & kFormatFloat) == 0 || (desc.flags & kFormatCompressed) != 0)
        return false;
    const int32_t pixels = desc.blockWidth * desc.blockHeight * desc.blockDepth;
    return desc.blockBytes == pixels * (desc.colorComponents + desc.alphaComponents) * componentBytes;
}

// Writes the display name in up to three parts: the channels or short name, the bits per component
// or compression name, and the number type. With the matching descriptor flags, format 59 becomes
// "BGRA8 UNorm" and format 101 "RGBA Compressed DXT5 UNorm". The capacity must be at least 1,
// because append subtracts 1 from it.
void BuildFormatString(int32_t format, char* out, size_t capacity)
{
    if (format == kGraphicsFormatNone)
    {
        snprintf(out, capacity, "None");
        return;
    }
    // Named by hand because the steps below could only call it "Alpha" or give it the letter R,
    // and neither says luminance.
    if (format == kLuminance8)
    {
        snprintf(out, capacity, "Luminance8 UNorm");
        return;
    }
    // Both video formats get the same bare name, with no bit count or number type, although their
    // short names differ.
    if (format == kYUV2 || format == kVideoAuto)
    {
        snprintf(out, capacity, "YUV");
        return;
    }
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const bool packed = (desc.flags & kFormatPacked) != 0;
    size_t used = 0;
    // snprintf returns the length the full text would have needed, even when it had to cut it.
    // Clamping used to capacity - 1 keeps the next write inside the buffer and stops capacity -
    // used from wrapping below zero. A negative result, which reports an error, counts as nothing
    // written.
    auto append = [&](const char* text) {
        const int written = snprintf(out + used, capacity - used, "%s", text);
        used = std::min(capacity - 1, used + static_cast<size_t>(written > 0 ? written : 0));
    };
    // The short name of a packed format already carries its bit counts, as in "R5G6B5", so the
    // step that appends bits is skipped for it further down.
    if (packed)
        append(kShortNames[format]);
    else if (desc.alphaComponents == 1 && desc.colorComponents == 0)
        append("Alpha");
    else
    {
        static const char* const kChannelLetters[4] = {"R", "G", "B", "A"};
        // Letters come out in swizzle order, not in a fixed RGBA order, so row 87, {3, 0, 1, 2},
        // gives "ARGB".
        for (uint8_t source : kSwizzles[format].channels)
        {
            if (source <= kSwizzleA)
                append(kChannelLetters[source]);
        }
    }
    if ((desc.flags & kFormatCompressed) != 0)
    {
        append(" Compressed ");
        append(kShortNames[format]);
    }
    else if (!packed)
    {
        // Assumes that the components share the block evenly: 8 bytes with four components is 64 /
        // 4 = 16 bits. A descriptor without components prints 0 instead of dividing by zero.
        const int32_t components = desc.colorComponents + desc.alphaComponents;
        char bits[12];
        snprintf(bits, sizeof(bits), "%d", components != 0 ? desc.blockBytes * 8 / components : 0);
        append(bits);
    }
    const uint32_t flags = desc.flags;
    // The short names of depth and stencil formats, such as "D24 UNorm S8 UInt", already spell out
    // their number types, so a suffix would repeat them.
    if ((flags & (kFormatDepth | kFormatStencil)) != 0)
        return;
    const bool isUnsigned = (flags & kFormatUnsigned) != 0;
    const bool isSigned = (flags & kFormatSigned) != 0;
    // The first match wins, so sRGB takes precedence over any number type flagged with it. A
    // format that matches no branch keeps its name without a suffix.
    if ((flags & kFormatSRGB) != 0)
        append(" sRGB");
    else if ((flags & kFormatFloat) != 0 && isUnsigned)
        append(" UFloat");
    else if ((flags & kFormatFloat) != 0 && isSigned)
        append(" SFloat");
    else if ((flags & kFormatNormalized) != 0 && isUnsigned)
        append(" UNorm");
    else if ((flags & kFormatNormalized) != 0 && isSigned)
        append(" SNorm");
    else if ((flags & kFormatInteger) != 0 && isUnsigned)
        append(" UInt");
    else if ((flags & kFormatInteger) != 0 && isSigned)
        append(" SInt");
}

// Holds every display name in one fixed block, so a lookup needs no allocation and the returned
// pointers last as long as the object. The loop starts at 0 because invalid formats fall back to
// the row of None.
struct FormatStrings
{
    char text[kGraphicsFormatCount][kFormatStringCapacity];
    FormatStrings()
    {
        for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
            BuildFormatString(format, text[format], kFormatStringCapacity);
    }
};
} // namespace GraphicsFormatQueriesCpp

// A format that fails the validity check gets the row of None, so the table is not indexed with it
// and the caller always has a row to read.
const GraphicsFormatSwizzles& GetGraphicsFormatSwizzle(int32_t format)
{
    return GraphicsFormatQueriesCpp::kSwizzles[IsValidGraphicsFormat(format) ? format : kGraphicsFormatNone];
}

const char* GetGraphicsFormatShortName(int32_t format)
{
    return GraphicsFormatQueriesCpp::kShortNames[IsValidGraphicsFormat(format) ? format : kGraphicsFormatNone];
}

// Float here means 32 bits per component; 16-bit floats answer false and belong to IsHalfFormat.
bool IsFloatFormat(int32_t format)
{
    return GraphicsFormatQueriesCpp::HasComponentBytes(format, 4);
}

bool IsHalfFormat(int32_t format)
{
    return GraphicsFormatQueriesCpp::HasComponentBytes(format, 2);
}

// Two bytes alone are not enough: R8G8 also fills two, but with only two colour components. The
// upper bound leaves out 141 and above, which include the video and automatic formats, whatever
// their descriptors hold.
bool Is16BitPackedFormat(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    return desc.colorComponents >= 3 && desc.blockBytes == 2 && format <= 140;
}

// Multiplies before dividing so that the block size is not truncated: width 8 with 16-byte blocks
// 4 pixels wide is 128 / 4 = 32 bytes. A descriptor with zero block width gives 0 instead of a
// division by zero.
int32_t GetRowSize(int32_t width, int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    return desc.blockWidth == 0 ? 0 : width * desc.blockBytes / desc.blockWidth;
}

// The longest block edge serves as the minimum for every dimension, so a flagged format with 8x4
// blocks needs at least 8 in height too.
int32_t GetMinimumSize(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if ((desc.flags & kFormatMinimumBlockSize) == 0)
        return 1;
    return std::max({desc.blockWidth, desc.blockHeight, desc.blockDepth});
}

// Sizes one 2D image, in one of three ways: by bits per pixel, by whole blocks, or by plain
// pixels. Both dimensions are first raised to the format's minimum, so a tiny mip level still pays
// for the smallest image the format allows. The result is 32 bits wide.
uint32_t ComputeImageSize(int32_t width, int32_t height, int32_t format)
{
    using namespace GraphicsFormatQueriesCpp;
    if (width <= 0 || height <= 0)
        return 0;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const int32_t minimum = GetMinimumSize(format);
    const int32_t w = std::max(width, minimum);
    const int32_t h = std::max(height, minimum);
    // This test must come before the compressed one, which would otherwise size by whole blocks
    // those formats here that carry that flag. Dimensions are raised to one block but not rounded
    // up to a multiple of it: with 8-byte 4x4 blocks a pixel takes 4 bits, so 6x6 is 144 bits, or
    // 18 bytes.
    if (format >= kFirstBitsPerPixelFormat && format <= kLastBitsPerPixelFormat)
    {
        const uint32_t bitsPerPixel = desc.blockBytes * 8u / desc.blockWidth / desc.blockHeight;
        const uint64_t bits = static_cast<uint64_t>(bitsPerPixel) * std::max<int32_t>(w, desc.blockWidth) *
                              std::max<int32_t>(h, desc.blockHeight);
        return static_cast<uint32_t>((bits + 7) / 8);
    }
    // A partly covered block is stored whole: 5x5 pixels in 16-byte 4x4 blocks take 2 * 2 * 16 =
    // 64 bytes.
    if ((desc.flags & kFormatCompressed) != 0)
        return static_cast<uint32_t>(CeilDiv(h, desc.blockHeight)) * CeilDiv(w, desc.blockWidth) * desc.blockBytes;
    return static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * desc.blockBytes;
}

// Widening before the multiplication lets the total pass 32 bits, but the size of one image must
// still fit in them.
uint64_t ComputeImageSize(int32_t width, int32_t height, int32_t format, uint32_t count)
{
    return static_cast<uint64_t>(ComputeImageSize(width, height, format)) * count;
}

// Each level halves the base size and stops at 1: 256x16 at level 5 is 8x1. Because of that floor,
// a base dimension of zero counts as 1 here instead of giving size 0. The level must lie between 0
// and 31 for the shift to be defined.
uint32_t ComputeMipLevelSize(int32_t width, int32_t height, int32_t format, int32_t level)
{
    return ComputeImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
}

// The longest edge decides, and the chain ends when it reaches the format's minimum. For 256x64x1
// that is 8 - 0 + 1 = 9 levels with a minimum of 1, and 8 - 3 + 1 = 6 with a minimum of 8, from
// 256 down to 8.
int32_t ComputeMipCount(int32_t width, int32_t height, int32_t depth, int32_t format)
{
    using namespace GraphicsFormatQueriesCpp;
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    const uint32_t largest = static_cast<uint32_t>(std::max({width, height, depth}));
    return FloorLog2(largest) - FloorLog2(static_cast<uint32_t>(GetMinimumSize(format))) + 1;
}

// Depth halves along with width and height, as in a volume texture, so array layers must not be
// passed as depth. A 4x4x4 texture with 4 bytes per pixel and three levels takes 4 * 64 + 2 * 16 +
// 1 * 4 = 292 bytes.
uint64_t ComputeTextureSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t levels)
{
    uint64_t total = 0;
    for (int32_t level = 0; level < levels; ++level)
        total += static_cast<uint64_t>(std::max(1, depth >> level)) * ComputeMipLevelSize(width, height, format, level);
    return total;
}

// Counts whole blocks for every format and applies neither the minimum size nor the bits-per-pixel
// rule, so it can differ from ComputeTextureSize. A 1x1 level in 8-byte 8x4 blocks takes 8 bytes
// here, but 16 there if the format has the minimum-size flag. The two are not interchangeable for
// buffer offsets.
uint64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t levels)
{
    using namespace GraphicsFormatQueriesCpp;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // The block dimensions become divisors in the loop, so a descriptor without them has to leave
    // here.
    if (levels <= 0 || desc.blockWidth == 0 || desc.blockHeight == 0)
        return 0;
    uint64_t total = 0;
    for (int32_t level = 0; level < levels; ++level)
    {
        // Halving comes before rounding up to blocks: width 20 at level 2 is 5 pixels, which needs
        // two blocks of 4.
        const uint64_t blocksX = CeilDiv(std::max(1, width >> level), desc.blockWidth);
        const uint64_t blocksY = CeilDiv(std::max(1, height >> level), desc.blockHeight);
        total += desc.blockBytes * static_cast<uint64_t>(std::max(1, depth >> level)) * blocksX * blocksY;
    }
    return total;
}

// The first call builds all the names, and the language makes that initialisation safe across
// threads. Callers get a pointer into the static table and must not free it.
const char* GetFormatString(int32_t format)
{
    static const GraphicsFormatQueriesCpp::FormatStrings strings;
    return strings.text[IsValidGraphicsFormat(format) ? format : kGraphicsFormatNone];
}

// Any count other than 2, 4 or 8, including 1 and 0, gives 4, so the result cannot tell an
// unsupported count from a single sample.
int32_t GetSampleCountUsage(int32_t sampleCount)
{
    switch (sampleCount)
    {
    case 2:
        return 11;
    case 4:
        return 12;
    case 8:
        return 13;
    default:
        return 4;
    }
}
