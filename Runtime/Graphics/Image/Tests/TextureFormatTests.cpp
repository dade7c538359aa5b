/*
 * Pins the size, block and validity rules of the texture formats in tables, so a change to one
 * format's rule fails under that format's number.
 */
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

TEST(TextureFormat, ImageSizesFollowEachFormatsRule)
{
    struct Case
    {
        int32_t format, width, height;
        uint32_t bytes;
    };
    // Block formats round up to whole blocks: DXT5 at 6 x 6 is 2 * 2 blocks of 16 bytes, 64 in
    // all, and ASTC 5x5 at 13 x 13 is 3 * 3 blocks, 144. PVRTC first raises small sizes to a
    // minimum, so 2 x 2 at 2 bits counts as 16 x 8 pixels, or 32 bytes. Crunched data has no size
    // that follows from its dimensions and gives 0.
    const Case cases[] = {
        {kTexFormatRGBA32, 3, 2, 24},       {kTexFormatRGB24, 3, 2, 18},        {kTexFormatARGBFloat, 1, 1, 16},
        {kTexFormatRGBFloat, 2, 1, 24},     {kTexFormatYUY2, 4, 4, 32},         {kTexFormatDXT1, 1, 1, 8},
        {kTexFormatDXT5, 6, 6, 64},         {kTexFormatBC4, 8, 8, 32},          {kTexFormatETC_RGB4, 5, 5, 32},
        {kTexFormatETC2_RGBA8, 4, 4, 16},   {kTexFormatPVRTC_RGB2, 2, 2, 32},   {kTexFormatPVRTC_RGBA4, 1, 1, 32},
        {kTexFormatASTC_4x4, 13, 13, 256},  {kTexFormatASTC_5x5, 13, 13, 144},  {kTexFormatASTC_6x6, 13, 13, 144},
        {kTexFormatASTC_8x8, 13, 13, 64},   {kTexFormatASTC_10x10, 13, 13, 64}, {kTexFormatASTC_12x12, 13, 13, 64},
        {kTexFormatASTC_HDR_6x6, 6, 6, 16}, {kTexFormatETC2_RGBA8Crunched, 16, 16, 0}, {kTexFormatRGBA32, 0, 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height);
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes);
    }
}

TEST(TextureFormat, BlockRulesAndLegacyNumbersAnswerAsTabled)
{
    struct Case
    {
        int32_t format, alignment, minimumExtent, blockSize;
        bool valid;
    };
    // Alignment and block size are separate answers: ASTC 6x6 has blocks of 6 but an alignment of
    // 1. Uncompressed and invalid formats still report a block size of 4, so that value does not
    // mark a format as compressed.
    const Case cases[] = {
        {kTexFormatRGBA32, 1, 1, 4, true},        {kTexFormatDXT5, 4, 4, 4, true},
        {kTexFormatDXT1Crunched, 4, 4, 4, true},  {kTexFormatPVRTC_RGB2, 1, 16, 4, true},
        {kTexFormatPVRTC_RGBA4, 1, 8, 4, true},   {kTexFormatEAC_RG, 4, 4, 4, true},
        {kTexFormatASTC_6x6, 1, 1, 6, true},      {kTexFormatASTC_HDR_12x12, 1, 1, 12, true},
        {35, 1, 1, 4, false},                     {54, 1, 1, 4, false},
        {72, 1, 1, 4, false},                     {kTexFormatABGR32, 1, 1, 4, true},
        {kTexFormatL8, 1, 1, 4, false},           {kTexFormatARGB1555, 1, 1, 4, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        EXPECT_EQ(GetTextureFormatBlockAlignment(c.format), c.alignment);
        EXPECT_EQ(GetTextureFormatMinimumExtent(c.format), c.minimumExtent);
        EXPECT_EQ(GetTextureFormatBlockSize(c.format), c.blockSize);
        EXPECT_EQ(IsValidTextureFormat(c.format), c.valid);
    }
    // 54 is not valid as it stands, as tabled above, and needs this conversion first. Numbers
    // outside the legacy range, such as 60, come back unchanged.
    EXPECT_EQ(ConvertLegacyTextureFormat(54), kTexFormatASTC_4x4);
    EXPECT_EQ(ConvertLegacyTextureFormat(59), kTexFormatASTC_12x12);
    EXPECT_EQ(ConvertLegacyTextureFormat(60), 60);
    EXPECT_EQ(GetUncrunchedTextureFormat(kTexFormatETC2_RGBA8Crunched), kTexFormatETC2_RGBA8);
    EXPECT_EQ(GetCrunchedTextureFormat(kTexFormatDXT1), kTexFormatDXT1Crunched);
    // 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(CalculateMipMapCount3D(64, 64, 1), 7);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    EXPECT_EQ(CalculateImageChainSize(4, 4, kTexFormatRGBA32), 64u + 16u + 4u);
}
