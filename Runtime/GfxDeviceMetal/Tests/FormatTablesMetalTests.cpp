// The Metal format tables against their rows, and the usage masks against the tables.
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "StandIns/Metal/Metal.h"

#include <gtest/gtest.h>

TEST(FormatTablesMetal, GraphicsFormatsGiveTheirPixelAndStoredFormats)
{
    SetMetalFormatOSVersion(110400);
    struct Case
    {
        int32_t format;
        uint32_t pixel;
        // The format the data is really kept in: 7 is stored as 8, 3 as 4 and 81 as 83. The other
        // rows store as themselves, even those without a pixel format, such as 92 and 150.
        int32_t stored;
    };
    const Case cases[] = {
        {7, MTLPixelFormatRGBA8Unorm, 8},      {8, MTLPixelFormatRGBA8Unorm, 8},
        {3, MTLPixelFormatRGBA8Unorm_sRGB, 4}, {92, MTLPixelFormatInvalid, 92},
        {0, MTLPixelFormatInvalid, 0},         {150, MTLPixelFormatInvalid, 150},
        {81, MTLPixelFormatBGR10_XR_sRGB, 83}, {94, MTLPixelFormatDepth32Float_Stencil8, 94},
        {78, MTLPixelFormatBGR10A2Unorm, 78},  {144, MTLPixelFormatGBGR422, 144},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // No row expects -1, so a lookup that leaves the output unwritten fails.
        int32_t stored = -1;
        EXPECT_EQ(GetMetalPixelFormat(c.format, stored), c.pixel);
        EXPECT_EQ(stored, c.stored);
    }
    SetMetalFormatOSVersion(100300); // before iOS 11 format 78 has none
    EXPECT_EQ(GetMetalPixelFormat(78), MTLPixelFormatInvalid);
    // The reverse lookup obeys the same version bound and answers 0 when there is no match.
    EXPECT_EQ(GetGraphicsFormatFromMetal(MTLPixelFormatBGR10A2Unorm), 0);
    // Going back to the newer version shows that the bound is checked at each lookup, and leaves
    // the global setting as the test began.
    SetMetalFormatOSVersion(110400);
    EXPECT_EQ(GetGraphicsFormatFromMetal(MTLPixelFormatBGR10A2Unorm), 78);
}

TEST(FormatTablesMetal, EveryFormatRoundTripsThroughItsPlainFormat)
{
    SetMetalFormatOSVersion(110400);
    struct Case
    {
        uint32_t pixel;
        int32_t format;
    };
    // The reverse direction on its own. Pixel format 0 and the unknown 999 both give format 0.
    const Case cases[] = {{71, 4},   {70, 8},   {240, 141}, {252, 93}, {260, 94}, {253, 95},
                          {552, 86}, {553, 85}, {554, 84},  {555, 83}, {0, 0},    {999, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pixel);
        EXPECT_EQ(GetGraphicsFormatFromMetal(c.pixel), c.format);
    }
    // Every format with a pixel format comes back as the format it is stored as, or one of the
    // same pixel format.
    for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
    {
        SCOPED_TRACE(format);
        int32_t stored = 0;
        const uint32_t pixel = GetMetalPixelFormat(format, stored);
        if (pixel == MTLPixelFormatInvalid)
            continue;
        // The way back need not reach the starting format: 7 gives RGBA8Unorm, and that gives 8.
        // For this reason the checks compare pixel formats and not format numbers.
        const int32_t back = GetGraphicsFormatFromMetal(pixel);
        EXPECT_EQ(GetMetalPixelFormat(back), pixel);
        EXPECT_EQ(GetMetalPixelFormat(stored), pixel);
    }
}

TEST(FormatTablesMetal, DepthVertexAndDataTypeTablesGiveTheirRows)
{
    GraphicsCaps caps;
    EXPECT_EQ(GetMetalDepthFormat(2, caps), MTLPixelFormatDepth32Float_Stencil8); // 92 never renders
    EXPECT_EQ(GetMetalDepthFormat(1, caps), MTLPixelFormatDepth32Float);
    EXPECT_EQ(GetMetalDepthFormat(0, caps), MTLPixelFormatInvalid);

    struct VertexCase
    {
        int32_t format, dimension;
        uint32_t vertex;
    };
    // The component count matters as much as the type: format 1 has no one-component form but
    // gives 25 for two. Counts outside 1 to 4, here 0 and 5, give 0.
    const VertexCase vertexCases[] = {{1, 1, 0},   {0, 1, 28}, {0, 4, 31}, {1, 2, 25}, {2, 4, 9},
                                      {11, 3, 34}, {12, 1, 0}, {0, 5, 0},  {0, 0, 0}};
    for (const VertexCase& c : vertexCases)
    {
        SCOPED_TRACE(testing::Message() << c.format << "x" << c.dimension);
        EXPECT_EQ(GetMetalVertexFormat(c.format, c.dimension), c.vertex);
    }

    struct TypeCase
    {
        uint32_t type, alignment, format;
    };
    // Three-component vectors align like four-component ones, so types 5 and 6 both give 16. A
    // type can have an alignment and no vertex format, as 7 does; the unknown types 0 and 200 give
    // 256 and 0.
    const TypeCase typeCases[] = {{3, 4, 28},  {5, 16, 30}, {6, 16, 31}, {7, 16, 0},   {8, 32, 0},  {11, 64, 0},
                                  {15, 64, 0}, {16, 2, 53}, {17, 4, 25}, {19, 8, 27},  {29, 4, 32}, {31, 16, 34},
                                  {37, 2, 50}, {38, 4, 16}, {41, 2, 49}, {45, 1, 46},  {49, 1, 45}, {52, 4, 3},
                                  {53, 1, 0},  {56, 4, 0},  {0, 256, 0}, {200, 256, 0}};
    for (const TypeCase& c : typeCases)
    {
        SCOPED_TRACE(c.type);
        // No row expects 99, so this catches a lookup that does not write the format for types
        // that have none.
        uint32_t format = 99;
        EXPECT_EQ(GetMetalDataTypeAlignment(c.type, format), c.alignment);
        EXPECT_EQ(format, c.format);
    }
    EXPECT_EQ(GetMetalAttributeFormat(3), 28u);
    EXPECT_EQ(GetMetalAttributeFormat(16), 0u); // Half alone has no attribute format
    EXPECT_EQ(GetMetalAttributeFormat(44), 15u);
    EXPECT_EQ(GetMetalAttributeFormat(52), 3u);
}

TEST(FormatTablesMetal, PixelFormatQueriesGiveTheirRows)
{
    struct Case
    {
        uint32_t pixel;
        int32_t readback, bytes, extent;
        bool color, blend, stencil;
    };
    // For block-compressed formats the bytes are those of a block and the extent is its larger
    // side or more: 198 gives 16 bytes and 10. The unknown 999 still gives a readback format, with
    // 0 bytes and an extent of 1.
    const Case cases[] = {
        {1, 1, 1, 1, false, false, false},     {70, 4, 4, 1, true, true, false},
        {53, 14, 4, 1, true, false, false},    {115, 17, 8, 1, true, true, false},
        {160, 14, 8, 16, false, false, false}, {162, 14, 8, 8, false, false, false},
        {180, 14, 3, 4, false, false, false},  {198, 14, 16, 10, false, false, false},
        {253, 14, 1, 1, false, false, true},   {260, 14, 8, 1, false, false, true},
        {552, 14, 8, 1, true, true, false},    {999, 14, 0, 1, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pixel);
        EXPECT_EQ(GetReadbackTextureFormat(c.pixel), c.readback);
        EXPECT_EQ(GetMetalBytesPerPixel(c.pixel), c.bytes);
        EXPECT_EQ(GetMetalMinCopyExtent(c.pixel), c.extent);
        EXPECT_EQ(IsMetalRenderTargetColorFormat(c.pixel), c.color);
        EXPECT_EQ(IsMetalBlendableFormat(c.pixel), c.blend);
        EXPECT_EQ(IsMetalStencilFormat(c.pixel), c.stencil);
    }
    // Each pair tests an edge of a range: 167 is still PVRTC and 168 is not.
    EXPECT_TRUE(IsMetalPVRTCFormat(167));
    EXPECT_FALSE(IsMetalPVRTCFormat(168));
    EXPECT_TRUE(IsMetalASTCFormat(186));
    EXPECT_FALSE(IsMetalASTCFormat(219));
}

TEST(FormatTablesMetal, UsageMasksAgreeWithTheTables)
{
    MTLDeviceProfile profile;
    MTLDevice* device = new MTLDevice(profile);
    GraphicsCaps caps;
    // The third argument is the family 3 v2 switch, off in this first pass.
    InitMetalFormatCaps(caps, *device, false, profile.osVersion);
    for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
    {
        SCOPED_TRACE(format);
        // Only formats Metal has a pixel format for get usages.
        if (caps.m_FormatUsages[format] != 0)
        {
            // The rule holds in one direction. A format may have a pixel format and still no
            // usages, as 83 does while the switch is off.
            EXPECT_NE(GetMetalPixelFormat(format), MTLPixelFormatInvalid);
        }
    }
    // The mask 0x3C33 picks the bits under test and ignores the rest. Format 37's 0x413 lacks bits
    // 5, 11 and 12 of format 8's 0x1C33, and both lack bit 13.
    EXPECT_EQ(caps.m_FormatUsages[8] & 0x3C33u, 0x1C33u); // full, with 2 and 4 samples
    EXPECT_EQ(caps.m_FormatUsages[37] & 0x3C33u, 0x413u); // integer without multisampling
    EXPECT_EQ(caps.m_FormatUsages[110], 3u | (1u << 6));  // compressed: sampled, filtered, read back
    EXPECT_EQ(caps.m_FormatUsages[83], 0u);               // extended range off without family 3 v2
    EXPECT_EQ(caps.m_FormatUsages[92], 0u);
    // The same caps are filled a second time with the switch on, and format 83 goes from no usages
    // to some.
    InitMetalFormatCaps(caps, *device, true, profile.osVersion);
    EXPECT_NE(caps.m_FormatUsages[83], 0u);
    device->release();
}
