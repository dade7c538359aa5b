/*
 * Translates between graphics format numbers and Metal's pixel, vertex and data type numbers,
 * answers questions about single Metal formats, and fills the format usage masks of GraphicsCaps.
 * Pixel formats go both ways through one table searched from the top, so the order of its rows
 * decides the reverse answer. Format 78 also depends on a stored OS version, which has to be set
 * before the lookups; until then it is 0 and the format counts as absent. InitMetalFormatCaps
 * takes the OS version as a parameter instead of reading the stored one.
 */
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "StandIns/Metal/Metal.h"

#include <atomic>
#include <initializer_list>

namespace FormatTablesMetalCpp
{
// Versions are compared as plain integers, so the stored version must use this scale, with iOS 11
// as 110000.
constexpr uint32_t kIOS11 = 110000;
constexpr int32_t kBGR10A2Format = 78;
std::atomic<uint32_t> s_OSVersion{0};

struct PixelFormatRow
{
    int32_t graphicsFormat;
    uint32_t pixelFormat;
    // The graphics format whose layout the texture really has. Format 3 has no Metal format of its
    // own: it gets that of format 4 and reports 4. Sharing a pixel format does not always fold,
    // though: 53 uses R8Unorm like 5 but stays 53.
    int32_t storedFormat;
};
// Formats not listed have no pixel format. Format 78 is OS-gated (GetMetalPixelFormat).
constexpr PixelFormatRow kPixelFormats[] = {
    {1, MTLPixelFormatR8Unorm_sRGB, 1},
    {2, MTLPixelFormatRG8Unorm_sRGB, 2},
    {3, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {4, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {5, MTLPixelFormatR8Unorm, 5},
    {6, MTLPixelFormatRG8Unorm, 6},
    {7, MTLPixelFormatRGBA8Unorm, 8},
    {8, MTLPixelFormatRGBA8Unorm, 8},
    {9, MTLPixelFormatR8Snorm, 9},
    {10, MTLPixelFormatRG8Snorm, 10},
    {11, MTLPixelFormatRGBA8Snorm, 12},
    {12, MTLPixelFormatRGBA8Snorm, 12},
    {13, MTLPixelFormatR8Uint, 13},
    {14, MTLPixelFormatRG8Uint, 14},
    {15, MTLPixelFormatRGBA8Uint, 16},
    {16, MTLPixelFormatRGBA8Uint, 16},
    {17, MTLPixelFormatR8Sint, 17},
    {18, MTLPixelFormatRG8Sint, 18},
    {19, MTLPixelFormatRGBA8Sint, 20},
    {20, MTLPixelFormatRGBA8Sint, 20},
    {21, MTLPixelFormatR16Unorm, 21},
    {22, MTLPixelFormatRG16Unorm, 22},
    {23, MTLPixelFormatRGBA16Unorm, 24},
    {24, MTLPixelFormatRGBA16Unorm, 24},
    {25, MTLPixelFormatR16Snorm, 25},
    {26, MTLPixelFormatRG16Snorm, 26},
    {27, MTLPixelFormatRGBA16Snorm, 28},
    {28, MTLPixelFormatRGBA16Snorm, 28},
    {29, MTLPixelFormatR16Uint, 29},
    {30, MTLPixelFormatRG16Uint, 30},
    {31, MTLPixelFormatRGBA16Uint, 32},
    {32, MTLPixelFormatRGBA16Uint, 32},
    {33, MTLPixelFormatR16Sint, 33},
    {34, MTLPixelFormatRG16Sint, 34},
    {35, MTLPixelFormatRGBA16Sint, 36},
    {36, MTLPixelFormatRGBA16Sint, 36},
    {37, MTLPixelFormatR32Uint, 37},
    {38, MTLPixelFormatRG32Uint, 38},
    {39, MTLPixelFormatRGBA32Uint, 40},
    {40, MTLPixelFormatRGBA32Uint, 40},
    {41, MTLPixelFormatR32Sint, 41},
    {42, MTLPixelFormatRG32Sint, 42},
    {43, MTLPixelFormatRGBA32Sint, 44},
    {44, MTLPixelFormatRGBA32Sint, 44},
    {45, MTLPixelFormatR16Float, 45},
    {46, MTLPixelFormatRG16Float, 46},
    {47, MTLPixelFormatRGBA16Float, 48},
    {48, MTLPixelFormatRGBA16Float, 48},
    {49, MTLPixelFormatR32Float, 49},
    {50, MTLPixelFormatRG32Float, 50},
    {51, MTLPixelFormatRGBA32Float, 52},
    {52, MTLPixelFormatRGBA32Float, 52},
    {53, MTLPixelFormatR8Unorm, 53},
    {54, MTLPixelFormatA8Unorm, 54},
    {55, MTLPixelFormatR16Unorm, 55},
    {56, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {57, MTLPixelFormatBGRA8Unorm_sRGB, 57},
    {58, MTLPixelFormatRGBA8Unorm, 8},
    {59, MTLPixelFormatBGRA8Unorm, 59},
    {60, MTLPixelFormatRGBA8Snorm, 12},
    {61, MTLPixelFormatRGBA8Snorm, 12},
    {62, MTLPixelFormatRGBA8Uint, 16},
    {63, MTLPixelFormatRGBA8Uint, 16},
    {64, MTLPixelFormatRGBA8Sint, 20},
    {65, MTLPixelFormatRGBA8Sint, 20},
    {66, MTLPixelFormatABGR4Unorm, 66},
    {67, MTLPixelFormatABGR4Unorm, 66},
    {68, MTLPixelFormatB5G6R5Unorm, 68},
    {69, MTLPixelFormatB5G6R5Unorm, 69},
    {70, MTLPixelFormatA1BGR5Unorm, 70},
    {71, MTLPixelFormatA1BGR5Unorm, 70},
    {72, MTLPixelFormatBGR5A1Unorm, 72},
    {73, MTLPixelFormatRGB9E5Float, 73},
    {74, MTLPixelFormatRG11B10Float, 74},
    {75, MTLPixelFormatRGB10A2Unorm, 75},
    {76, MTLPixelFormatRGB10A2Uint, 76},
    {78, MTLPixelFormatBGR10A2Unorm, 78},
    {81, MTLPixelFormatBGR10_XR_sRGB, 83},
    {82, MTLPixelFormatBGR10_XR, 84},
    {83, MTLPixelFormatBGR10_XR_sRGB, 83},
    {84, MTLPixelFormatBGR10_XR, 84},
    {85, MTLPixelFormatBGRA10_XR_sRGB, 85},
    {86, MTLPixelFormatBGRA10_XR, 86},
    {87, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {88, MTLPixelFormatRGBA8Unorm, 8},
    {89, MTLPixelFormatRGBA32Float, 89},
    {93, MTLPixelFormatDepth32Float, 93},
    {94, MTLPixelFormatDepth32Float_Stencil8, 94},
    {95, MTLPixelFormatStencil8, 95},
    {110, MTLPixelFormatPVRTC_RGB_2BPP_sRGB, 110},
    {111, MTLPixelFormatPVRTC_RGB_2BPP, 111},
    {112, MTLPixelFormatPVRTC_RGB_4BPP_sRGB, 112},
    {113, MTLPixelFormatPVRTC_RGB_4BPP, 113},
    {114, MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, 114},
    {115, MTLPixelFormatPVRTC_RGBA_2BPP, 115},
    {116, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 116},
    {117, MTLPixelFormatPVRTC_RGBA_4BPP, 117},
    {118, MTLPixelFormatETC2_RGB8, 118},
    {120, MTLPixelFormatETC2_RGB8, 120},
    {119, MTLPixelFormatETC2_RGB8_sRGB, 119},
    {121, MTLPixelFormatETC2_RGB8A1_sRGB, 121},
    {122, MTLPixelFormatETC2_RGB8A1, 122},
    {123, MTLPixelFormatEAC_RGBA8_sRGB, 123},
    {124, MTLPixelFormatEAC_RGBA8, 124},
    {125, MTLPixelFormatEAC_R11Unorm, 125},
    {126, MTLPixelFormatEAC_R11Snorm, 126},
    {127, MTLPixelFormatEAC_RG11Unorm, 127},
    {128, MTLPixelFormatEAC_RG11Snorm, 128},
    {129, MTLPixelFormatASTC_4x4_sRGB, 129},
    {130, MTLPixelFormatASTC_4x4_LDR, 130},
    {131, MTLPixelFormatASTC_5x5_sRGB, 131},
    {132, MTLPixelFormatASTC_5x5_LDR, 132},
    {133, MTLPixelFormatASTC_6x6_sRGB, 133},
    {134, MTLPixelFormatASTC_6x6_LDR, 134},
    {135, MTLPixelFormatASTC_8x8_sRGB, 135},
    {136, MTLPixelFormatASTC_8x8_LDR, 136},
    {137, MTLPixelFormatASTC_10x10_sRGB, 137},
    {138, MTLPixelFormatASTC_10x10_LDR, 138},
    {139, MTLPixelFormatASTC_12x12_sRGB, 139},
    {140, MTLPixelFormatASTC_12x12_LDR, 140},
    {141, MTLPixelFormatGBGR422, 141},
    {144, MTLPixelFormatGBGR422, 144},
    {142, MTLPixelFormatDepth32Float_Stencil8, 142},
    {143, MTLPixelFormatDepth32Float, 143},
};

bool In(uint32_t value, std::initializer_list<uint32_t> list)
{
    for (uint32_t entry : list)
        if (entry == value)
            return true;
    return false;
}

// Both ends count: Between(f, 10, 14) accepts 10 and 14.
bool Between(uint32_t value, uint32_t low, uint32_t high)
{
    return value >= low && value <= high;
}

// One row per channel format: dimensions 1 to 4.
constexpr uint32_t kVertexFormats[12][4] = {
    {28, 29, 30, 31}, {0, 25, 26, 27}, {0, 7, 8, 9},    {0, 10, 11, 12}, {0, 19, 20, 21},  {0, 22, 23, 24},
    {0, 1, 2, 3},     {0, 4, 5, 6},    {0, 13, 14, 15}, {0, 16, 17, 18}, {36, 37, 38, 39}, {32, 33, 34, 35},
};

// Metal's data types: the scalar kinds' first type (the scalar) and its byte size.
struct ScalarKind
{
    uint32_t first; // the scalar type; its 2- to 4-vectors follow
    uint32_t bytes;
    uint32_t scalarFormat; // the attribute format DataTypeAlignment yields for the scalar
    uint32_t vectorFormat; // for the 2-vector; 3- and 4-vectors follow
};
// Each kind covers four consecutive types, from first to first + 3. These spans overlap neither
// each other nor the matrix ranges, so the search order does not affect the result. A 0 in a
// format column means that there is no attribute format.
constexpr ScalarKind kScalarKinds[] = {
    {3, 4, 28, 29},  // Float
    {16, 2, 53, 25}, // Half
    {29, 4, 32, 33}, // Int
    {33, 4, 36, 37}, // UInt
    {37, 2, 50, 16}, // Short
    {41, 2, 49, 13}, // UShort
    {45, 1, 46, 4},  // Char
    {49, 1, 45, 1},  // UChar
    {53, 1, 0, 0},   // Bool
};
// Each constant is the first of nine consecutive types, so the ranges are 7 to 15 and 20 to 28.
constexpr uint32_t kFloatMatrices = 7, kHalfMatrices = 20; // 2x2, 2x3, 2x4, 3x2, ... 4x4
// Cannot be mistaken for a computed alignment, as the largest of those is 64, for a 4x4 float
// matrix.
constexpr uint32_t kUnknownAlignment = 256;

// Gives 1 for 0, keeps exact powers and raises the rest, as 12 to 16. The value must not exceed
// 2^31, because the shifted bit would be lost and the loop would not end; the callers here pass at
// most 64.
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}
} // namespace FormatTablesMetalCpp

void SetMetalFormatOSVersion(uint32_t osVersion)
{
    // Relaxed order is enough because the number stands alone; no other data is published through
    // it.
    FormatTablesMetalCpp::s_OSVersion.store(osVersion, std::memory_order_relaxed);
}

uint32_t GetMetalFormatOSVersion()
{
    return FormatTablesMetalCpp::s_OSVersion.load(std::memory_order_relaxed);
}

uint32_t GetMetalPixelFormat(int32_t graphicsFormat, int32_t& storedFormat)
{
    using namespace FormatTablesMetalCpp;
    // Set before the lookup, so a format without a pixel format reports itself as stored. Callers
    // have to test the returned pixel format, not this value, to notice a failure.
    storedFormat = graphicsFormat;
    // Answered before the table is searched, since the row for 78 knows nothing of the OS version.
    if (graphicsFormat == kBGR10A2Format)
        return GetMetalFormatOSVersion() >= kIOS11 ? MTLPixelFormatBGR10A2Unorm : MTLPixelFormatInvalid;
    for (const PixelFormatRow& row : kPixelFormats)
        if (row.graphicsFormat == graphicsFormat)
        {
            storedFormat = row.storedFormat;
            return row.pixelFormat;
        }
    return MTLPixelFormatInvalid;
}

uint32_t GetMetalPixelFormat(int32_t graphicsFormat)
{
    int32_t stored = 0;
    return GetMetalPixelFormat(graphicsFormat, stored);
}

// Folded formats do not survive a round trip: 7 becomes RGBA8Unorm, and RGBA8Unorm comes back as
// 8. The result 0 means that no graphics format matches.
int32_t GetGraphicsFormatFromMetal(uint32_t pixelFormat)
{
    using namespace FormatTablesMetalCpp;
    if (pixelFormat == MTLPixelFormatInvalid)
        return 0;
    // The same gate as in the forward lookup, so both directions agree on whether format 78
    // exists.
    if (pixelFormat == MTLPixelFormatBGR10A2Unorm)
        return GetMetalFormatOSVersion() >= kIOS11 ? kBGR10A2Format : 0;
    // The first row of a pixel format stores it as its plain format.
    for (const PixelFormatRow& row : kPixelFormats)
        if (row.pixelFormat == pixelFormat)
            return row.storedFormat;
    return 0;
}

// Kind 2 asks for depth with stencil, kind 1 for depth alone, and any other kind gets no format.
// The choice reads the usage masks, so the caps must be filled before this is called. When the
// 24-bit format cannot be rendered to, kind 2 ends at format 94, Depth32Float_Stencil8.
uint32_t GetMetalDepthFormat(int32_t depthKind, const GraphicsCaps& caps)
{
    constexpr int32_t kDepth24Stencil8 = 92, kDepth32Stencil8 = 94, kDepth24 = 90, kDepth32 = 93;
    auto renders = [&caps](int32_t format)
    { return caps.IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback); };
    if (depthKind == 2)
        return GetMetalPixelFormat(renders(kDepth24Stencil8) ? kDepth24Stencil8 : kDepth32Stencil8);
    if (depthKind == 1)
        return GetMetalPixelFormat(renders(kDepth24) ? kDepth24 : kDepth32);
    return MTLPixelFormatInvalid;
}

// The cases are raw Metal pixel format values, while the results belong to another numbering and
// must not be passed back to the functions here. An sRGB format shares the answer of its linear
// partner: 70 and 71 both give 4.
int32_t GetReadbackTextureFormat(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
    case 1:
        return 1;
    case 10:
    case 11:
        return 63;
    case 20:
        return 9;
    case 25:
        return 15;
    case 30:
    case 31:
    case 60:
        return 62;
    case 40:
        return 7;
    case 42:
        return 13;
    case 55:
        return 18;
    case 65:
        return 16;
    case 70:
    case 71:
        return 4;
    case 93:
        return 22;
    case 105:
        return 19;
    case 115:
        return 17;
    case 125:
        return 20;
    // Invalid and unlisted formats also end here, so a result of 14 does not prove that the format
    // is known.
    default:
        return 14;
    }
}

// The result is not per pixel for every format. For ASTC, 16 is the size of a whole block, so 204
// means 16 bytes for 4x4 pixels and 218 means 16 bytes for 12x12. Unlisted formats give 0, which
// callers must check before dividing by it.
int32_t GetMetalBytesPerPixel(uint32_t f)
{
    using namespace FormatTablesMetalCpp;
    if (f == 1 || Between(f, 10, 14) || f == 253)
        return 1;
    if (f == 20 || Between(f, 22, 25) || Between(f, 30, 34) || Between(f, 40, 42))
        return 2;
    if (f == 180 || f == 181)
        return 3;
    if (Between(f, 53, 55) || f == 60 || Between(f, 62, 65) || Between(f, 70, 74) || f == 80 || f == 81 ||
        Between(f, 90, 94) || In(f, {170, 172, 178, 179, 182, 183, 252, 554, 555}))
        return 4;
    if (Between(f, 103, 105) || f == 110 || Between(f, 112, 115) || Between(f, 160, 167) ||
        In(f, {174, 176, 260, 552, 553}))
        return 8;
    if (Between(f, 123, 125) || In(f, {186, 188, 190, 194, 198, 200, 204, 206, 208, 212, 216, 218}))
        return 16;
    return 0;
}

// The smallest side, in pixels, that a copy can have; uncompressed formats give 1. ASTC answers
// with its block side, so 190 and 208, the sRGB and LDR forms of 6x6, both give 6. Only square
// ASTC blocks are listed, the same ones that kPixelFormats has.
int32_t GetMetalMinCopyExtent(uint32_t f)
{
    using namespace FormatTablesMetalCpp;
    // The PVRTC formats with 2 bits per pixel have blocks twice as wide as those with 4 bits,
    // hence 16 here and 8 below.
    if (In(f, {160, 161, 164, 165}))
        return 16;
    if (In(f, {162, 163, 166, 167}))
        return 8;
    if (Between(f, 170, 183))
        return 4;
    switch (f)
    {
    case 186:
    case 204:
        return 4;
    case 188:
    case 206:
        return 5;
    case 190:
    case 208:
        return 6;
    case 194:
    case 212:
        return 8;
    case 198:
    case 216:
        return 10;
    case 200:
    case 218:
        return 12;
    default:
        return 1;
    }
}

// This list is separate from the usage masks set in InitMetalFormatCaps; a format added there does
// not become a render target here.
bool IsMetalRenderTargetColorFormat(uint32_t f)
{
    using namespace FormatTablesMetalCpp;
    return In(f, {10, 11, 20, 25, 30, 31, 40, 41,  42,  53,  55,  60,  65,
                  70, 71, 80, 81, 90, 92, 93, 103, 105, 110, 115, 123, 125}) ||
           Between(f, 552, 555);
}

bool IsMetalBlendableFormat(uint32_t f)
{
    // The three exceptions, R32Uint, RG32Uint and RGBA32Uint, are the integer formats of the
    // render target list, and Metal does not blend integer targets.
    return IsMetalRenderTargetColorFormat(f) && f != 53 && f != 103 && f != 123;
}

bool IsMetalPVRTCFormat(uint32_t f)
{
    return FormatTablesMetalCpp::Between(f, 160, 167);
}

bool IsMetalASTCFormat(uint32_t f)
{
    // One span over the sRGB values, 186 to 200, and the LDR values, 204 to 218; the unused
    // numbers between them pass too.
    return FormatTablesMetalCpp::Between(f, 186, 218);
}

bool IsMetalStencilFormat(uint32_t f)
{
    // Includes the combined format 260, Depth32Float_Stencil8, so true does not mean that the
    // format lacks depth.
    return f == 253 || f == 260 || f == 261;
}

uint32_t GetMetalVertexFormat(int32_t channelFormat, int32_t dimension)
{
    // Both numbers index the table below, so anything outside it is turned into 0, the same answer
    // as for a combination without a format. Dimensions count from 1: channel format 2 with
    // dimension 3 reads the third column and gives 8.
    if (channelFormat < 0 || channelFormat >= 12 || dimension < 1 || dimension > 4)
        return 0;
    return FormatTablesMetalCpp::kVertexFormats[channelFormat][dimension - 1];
}

// Maps each run of Metal data types onto a run of attribute formats by its offset, so 43 gives 13
// + 1 = 14. Types outside the runs give 0, among them the half, ushort and uchar scalars, for
// which GetMetalDataTypeAlignment does yield a format.
uint32_t GetMetalAttributeFormat(uint32_t t)
{
    using namespace FormatTablesMetalCpp;
    if (Between(t, 3, 6))
        return 28 + (t - 3);
    if (Between(t, 17, 19))
        return 25 + (t - 17);
    if (Between(t, 29, 32))
        return 32 + (t - 29);
    if (Between(t, 33, 36))
        return 36 + (t - 33);
    if (Between(t, 42, 44))
        return 13 + (t - 42);
    if (Between(t, 50, 52))
        return 1 + (t - 50);
    return 0;
}

// The alignment is the type's packed size rounded up to a power of two. The attribute format is a
// second result.
uint32_t GetMetalDataTypeAlignment(uint32_t t, uint32_t& attributeFormat)
{
    using namespace FormatTablesMetalCpp;
    // Cleared first, so matrices and unknown types leave with 0 and not with the caller's old
    // value.
    attributeFormat = 0;
    for (uint32_t matrices : {kFloatMatrices, kHalfMatrices})
        if (Between(t, matrices, matrices + 8))
        {
            // Rows vary fastest. Type 12 is 5 past the first float matrix, giving 3 columns and 4
            // rows; its 48 bytes round up to 64.
            const uint32_t columns = 2 + (t - matrices) / 3, rows = 2 + (t - matrices) % 3;
            return RoundUpToPowerOfTwo((matrices == kFloatMatrices ? 4 : 2) * columns * rows);
        }
    for (const ScalarKind& kind : kScalarKinds)
        if (Between(t, kind.first, kind.first + 3))
        {
            const uint32_t components = t - kind.first + 1;
            // Type 18 is the third half type: 3 components, format 25 + 3 - 2 = 26, and 6 bytes
            // rounded up to 8. The test for 0 keeps bool vectors without a format; otherwise three
            // bools would compute 0 + 3 - 2 = 1, which is the format of a two-component uchar.
            attributeFormat =
                components == 1 ? kind.scalarFormat : (kind.vectorFormat == 0 ? 0 : kind.vectorFormat + components - 2);
            return RoundUpToPowerOfTwo(kind.bytes * components);
        }
    return kUnknownAlignment;
}

// Rebuilds every mask from zero, so a format not named below gets no usage from these lists even
// if it has a pixel format. Format 3 is such a case; its textures are stored as 4, which is
// listed.
void InitMetalFormatCaps(GraphicsCaps& caps, const MTLDevice& device, bool hasFamily3v2Features, uint32_t osVersion)
{
    using namespace FormatTablesMetalCpp;
    uint32_t* masks = caps.m_FormatUsages;
    for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
        masks[format] = 0;
    uint32_t multisample = 0;
    // Each supported sample count has its own bit. A device with 2 and 4 samples gets 0x1800,
    // which makes kFull 0x1C33.
    for (uint32_t samples : {2u, 4u, 8u})
        if (device.supportsTextureSampleCount(samples))
            multisample |= samples == 2 ? 1u << 11 : samples == 4 ? 1u << 12 : 1u << 13;
    // kNoBlend is kFull without bit 0x20, and kSampleFilter is the two lowest bits that both
    // contain.
    constexpr uint32_t kFull = 0x433, kNoBlend = 0x413, kSampleFilter = 3;
    auto set = [masks](std::initializer_list<int32_t> formats, uint32_t mask)
    {
        // Assigns and does not add bits, so a format named in two lists would keep only the later
        // mask.
        for (int32_t format : formats)
            masks[format] = mask;
    };
    set({1,  5,  9,  2,  6,  10, 4,  8,  12, 57, 59, 21, 25, 22, 26, 24, 28, 45,
         46, 48, 49, 74, 75, 53, 55, 87, 88, 89, 73, 66, 67, 68, 69, 70, 71, 72},
        kFull | multisample);
    set({13, 17, 14, 18, 29, 33, 16, 20, 30, 34, 32, 36, 76}, kNoBlend | multisample);
    set({37, 38, 40, 41, 42, 44, 52}, kNoBlend);
    set({50}, kFull);
    set({54, 141}, kSampleFilter);
    set({142, 143, 144}, kFull | multisample);
    // PVRTC, ETC2 and EAC formats need no device check and get no multisample bits.
    for (int32_t format = 110; format <= 128; ++format)
        masks[format] = kSampleFilter;
    // The ASTC formats, 129 to 140, stay at 0 on devices without this feature set.
    if (device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily2_v1))
        for (int32_t format = 129; format <= 140; ++format)
            masks[format] = kSampleFilter;
    // 81 and 82 are left out because the table stores them as 83 and 84.
    if (hasFamily3v2Features)
        set({83, 84, 85, 86}, kFull | multisample);
    // This version has to match the one given to SetMetalFormatOSVersion; otherwise the caps could
    // offer format 78 while GetMetalPixelFormat still returns Invalid for it.
    if (osVersion >= kIOS11)
        set({kBGR10A2Format}, kFull | multisample);
    set({93, 94, 95}, kFull | multisample);
    // Gets the finished masks, so formats have to be set above this call to be seen by it.
    AddFormatAccessUsages(masks, 0);
}
