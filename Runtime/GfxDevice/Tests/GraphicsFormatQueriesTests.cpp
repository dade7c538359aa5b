/*
 * Checks the per-format lookups and the size arithmetic that uses them, with formats written as
 * plain numbers so that a renumbered table fails here. The first test compares literal rows for
 * the whole table; the later ones sample names, flags, sizes and sample counts at the values where
 * a rule changes. The tests share no state and can run in any order, and each loop puts its
 * current value in a scoped trace so that a failure names its case.
 */
#include "Runtime/GfxDevice/GraphicsFormat.h"

#include <gtest/gtest.h>

#include <string>

TEST(GraphicsFormatQueries, EveryRowHasItsBlockSizeBytesAndComponentCounts)
{
    // blockBytes is the size of a whole block, not of a pixel. With a 1x1 block the two are the
    // same, but format 101 stores 16 bytes for 4x4 pixels, which is 1 byte per pixel.
    struct Row
    {
        int32_t format, blockBytes, blockWidth, blockHeight, colorComponents, alphaComponents;
    };
    // The rows run from 0 to 150 without a gap. Alpha is counted apart from colour, so format 54
    // has no colour component and one alpha, while the depth and stencil parts of format 92 count
    // as two colour components. Format 0 has a block of zero width and height, so size code cannot
    // divide by its dimensions.
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 1, 1, 1, 1, 0},
        {2, 2, 1, 1, 2, 0},
        {3, 3, 1, 1, 3, 0},
        {4, 4, 1, 1, 3, 1},
        {5, 1, 1, 1, 1, 0},
        {6, 2, 1, 1, 2, 0},
        {7, 3, 1, 1, 3, 0},
        {8, 4, 1, 1, 3, 1},
        {9, 1, 1, 1, 1, 0},
        {10, 2, 1, 1, 2, 0},
        {11, 3, 1, 1, 3, 0},
        {12, 4, 1, 1, 3, 1},
        {13, 1, 1, 1, 1, 0},
        {14, 2, 1, 1, 2, 0},
        {15, 3, 1, 1, 3, 0},
        {16, 4, 1, 1, 3, 1},
        {17, 1, 1, 1, 1, 0},
        {18, 2, 1, 1, 2, 0},
        {19, 3, 1, 1, 3, 0},
        {20, 4, 1, 1, 3, 1},
        {21, 2, 1, 1, 1, 0},
        {22, 4, 1, 1, 2, 0},
        {23, 6, 1, 1, 3, 0},
        {24, 8, 1, 1, 3, 1},
        {25, 2, 1, 1, 1, 0},
        {26, 4, 1, 1, 2, 0},
        {27, 6, 1, 1, 3, 0},
        {28, 8, 1, 1, 3, 1},
        {29, 2, 1, 1, 1, 0},
        {30, 4, 1, 1, 2, 0},
        {31, 6, 1, 1, 3, 0},
        {32, 8, 1, 1, 3, 1},
        {33, 2, 1, 1, 1, 0},
        {34, 4, 1, 1, 2, 0},
        {35, 6, 1, 1, 3, 0},
        {36, 8, 1, 1, 3, 1},
        {37, 4, 1, 1, 1, 0},
        {38, 8, 1, 1, 2, 0},
        {39, 12, 1, 1, 3, 0},
        {40, 16, 1, 1, 3, 1},
        {41, 4, 1, 1, 1, 0},
        {42, 8, 1, 1, 2, 0},
        {43, 12, 1, 1, 3, 0},
        {44, 16, 1, 1, 3, 1},
        {45, 2, 1, 1, 1, 0},
        {46, 4, 1, 1, 2, 0},
        {47, 6, 1, 1, 3, 0},
        {48, 8, 1, 1, 3, 1},
        {49, 4, 1, 1, 1, 0},
        {50, 8, 1, 1, 2, 0},
        {51, 12, 1, 1, 3, 0},
        {52, 16, 1, 1, 3, 1},
        {53, 1, 1, 1, 1, 0},
        {54, 1, 1, 1, 0, 1},
        {55, 2, 1, 1, 0, 1},
        {56, 3, 1, 1, 3, 0},
        {57, 4, 1, 1, 3, 1},
        {58, 3, 1, 1, 3, 0},
        {59, 4, 1, 1, 3, 1},
        {60, 3, 1, 1, 3, 0},
        {61, 4, 1, 1, 3, 1},
        {62, 3, 1, 1, 3, 0},
        {63, 4, 1, 1, 3, 1},
        {64, 3, 1, 1, 3, 0},
        {65, 4, 1, 1, 3, 1},
        {66, 2, 1, 1, 3, 1},
        {67, 2, 1, 1, 3, 1},
        {68, 2, 1, 1, 3, 0},
        {69, 2, 1, 1, 3, 0},
        {70, 2, 1, 1, 3, 1},
        {71, 2, 1, 1, 3, 1},
        {72, 2, 1, 1, 3, 1},
        {73, 4, 1, 1, 3, 0},
        {74, 4, 1, 1, 3, 0},
        {75, 4, 1, 1, 3, 1},
        {76, 4, 1, 1, 3, 1},
        {77, 4, 1, 1, 3, 1},
        {78, 4, 1, 1, 3, 1},
        {79, 4, 1, 1, 3, 1},
        {80, 4, 1, 1, 3, 1},
        {81, 4, 1, 1, 3, 1},
        {82, 4, 1, 1, 3, 1},
        {83, 4, 1, 1, 3, 0},
        {84, 4, 1, 1, 3, 0},
        {85, 8, 1, 1, 3, 1},
        {86, 8, 1, 1, 3, 1},
        {87, 4, 1, 1, 3, 1},
        {88, 4, 1, 1, 3, 1},
        {89, 16, 1, 1, 3, 1},
        {90, 2, 1, 1, 1, 0},
        {91, 3, 1, 1, 1, 0},
        {92, 4, 1, 1, 2, 0},
        {93, 4, 1, 1, 1, 0},
        {94, 8, 1, 1, 2, 0},
        {95, 1, 1, 1, 1, 0},
        {96, 8, 4, 4, 3, 0},
        {97, 8, 4, 4, 3, 0},
        {98, 16, 4, 4, 3, 1},
        {99, 16, 4, 4, 3, 1},
        {100, 16, 4, 4, 3, 1},
        {101, 16, 4, 4, 3, 1},
        {102, 8, 4, 4, 1, 0},
        {103, 8, 4, 4, 1, 0},
        {104, 16, 4, 4, 2, 0},
        {105, 16, 4, 4, 2, 0},
        {106, 16, 4, 4, 3, 0},
        {107, 16, 4, 4, 3, 0},
        {108, 16, 4, 4, 3, 1},
        {109, 16, 4, 4, 3, 1},
        {110, 32, 16, 8, 3, 0},
        {111, 32, 16, 8, 3, 0},
        {112, 32, 8, 8, 3, 0},
        {113, 32, 8, 8, 3, 0},
        {114, 32, 16, 8, 3, 1},
        {115, 32, 16, 8, 3, 1},
        {116, 32, 8, 8, 3, 1},
        {117, 32, 8, 8, 3, 1},
        {118, 8, 4, 4, 3, 0},
        {119, 8, 4, 4, 3, 0},
        {120, 8, 4, 4, 3, 0},
        {121, 8, 4, 4, 3, 1},
        {122, 8, 4, 4, 3, 1},
        {123, 16, 4, 4, 3, 1},
        {124, 16, 4, 4, 3, 1},
        {125, 8, 4, 4, 1, 0},
        {126, 8, 4, 4, 1, 0},
        {127, 16, 4, 4, 2, 0},
        {128, 16, 4, 4, 2, 0},
        {129, 16, 4, 4, 3, 1},
        {130, 16, 4, 4, 3, 1},
        {131, 16, 5, 5, 3, 1},
        {132, 16, 5, 5, 3, 1},
        {133, 16, 6, 6, 3, 1},
        {134, 16, 6, 6, 3, 1},
        {135, 16, 8, 8, 3, 1},
        {136, 16, 8, 8, 3, 1},
        {137, 16, 10, 10, 3, 1},
        {138, 16, 10, 10, 3, 1},
        {139, 16, 12, 12, 3, 1},
        {140, 16, 12, 12, 3, 1},
        {141, 2, 2, 2, 3, 0},
        {142, 2, 1, 1, 3, 1},
        {143, 2, 1, 1, 3, 1},
        {144, 2, 2, 2, 3, 0},
        {145, 16, 4, 4, 3, 1},
        {146, 16, 5, 5, 3, 1},
        {147, 16, 6, 6, 3, 1},
        {148, 16, 8, 8, 3, 1},
        {149, 16, 10, 10, 3, 1},
        {150, 16, 12, 12, 3, 1},
    };
    // There are 151 rows, for values 0 to 150. A format added to the count fails here until it
    // gets a row, and the assert ends the test before a partial table is compared.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(kGraphicsFormatCount));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "format " << row.format);
        EXPECT_EQ(GetBlockSize(row.format), row.blockBytes);
        EXPECT_EQ(GetGraphicsFormatDesc(row.format).blockWidth, row.blockWidth);
        EXPECT_EQ(GetGraphicsFormatDesc(row.format).blockHeight, row.blockHeight);
        EXPECT_EQ(GetColorComponentCount(row.format), row.colorComponents);
        EXPECT_EQ(GetAlphaComponentCount(row.format), row.alphaComponents);
    }
}

TEST(GraphicsFormatQueries, DisplayNamesFollowTheNamingRules)
{
    struct Case
    {
        int32_t format;
        const char* name;
    };
    // One or two samples for each shape of name. Format 92 joins two typed parts, compressed
    // formats put the channels before the scheme, and 141 and 142 carry no type suffix, which is
    // what tells "RGBA4" from the "RGBA4 UNorm" of format 66.
    const Case cases[] = {
        {0, "None"},
        {4, "RGBA8 sRGB"},
        {8, "RGBA8 UNorm"},
        {13, "R8 UInt"},
        {45, "R16 SFloat"},
        {52, "RGBA32 SFloat"},
        {53, "Luminance8 UNorm"},
        {54, "Alpha8 UNorm"},
        {59, "BGRA8 UNorm"},
        {66, "RGBA4 UNorm"},
        {69, "B5G6B5 UNorm"},
        {73, "RGB9E5 UFloat"},
        {87, "ARGB8 sRGB"},
        {92, "D24 UNorm S8 UInt"},
        {95, "S8 UInt"},
        {96, "RGB Compressed DXT1 sRGB"},
        {101, "RGBA Compressed DXT5 UNorm"},
        {106, "RGB Compressed BC6H UFloat"},
        {111, "RGB Compressed PVRTC 2BPP UNorm"},
        {134, "RGBA Compressed ASTC6X6 UNorm"},
        {141, "YUV"},
        {142, "RGBA4"},
        {150, "RGBA Compressed ASTC12X12 UFloat"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Compares characters, since the returned pointer need not be the address of the literal
        // in the table above.
        EXPECT_STREQ(GetFormatString(c.format), c.name);
    }
}

TEST(GraphicsFormatQueries, UnknownFormatsAnswerAsNone)
{
    // One value below the range, the first value past the last row (150), and one well beyond it.
    for (int32_t format : {-1, 151, 200})
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        // Addresses are compared, so an unknown format must yield the very descriptor of the none
        // format and not merely one with equal fields.
        EXPECT_EQ(&GetGraphicsFormatDesc(format), &GetGraphicsFormatDesc(kGraphicsFormatNone));
        EXPECT_FALSE(IsValidGraphicsFormat(format));
        EXPECT_FALSE(IsCompressedFormat(format));
        EXPECT_STREQ(GetFormatString(format), "None");
        EXPECT_EQ(ComputeImageSize(4, 4, format), 0u);
    }
}

TEST(GraphicsFormatQueries, PropertyQueriesReadTheFlagsAndComponentWidths)
{
    // The float query wants 32-bit components and the half query 16-bit ones: format 52 has 16
    // bytes for 4 components, 4 bytes each, while format 48 has 8 bytes for 4, 2 bytes each.
    EXPECT_TRUE(IsFloatFormat(52));
    EXPECT_FALSE(IsFloatFormat(48));
    EXPECT_TRUE(IsHalfFormat(48));
    EXPECT_FALSE(IsHalfFormat(106)); // compressed
    EXPECT_TRUE(Is16BitPackedFormat(68));
    EXPECT_FALSE(Is16BitPackedFormat(142)); // depth-auto row lies past 140
    EXPECT_TRUE(IsUNormFormat(8));
    EXPECT_TRUE(IsSNormFormat(12));
    EXPECT_TRUE(IsUIntFormat(16));
    EXPECT_TRUE(IsSIntFormat(20));
    EXPECT_TRUE(IsStencilFormat(92));
    EXPECT_TRUE(IsAlphaTestFormat(97));
    // The ASTC formats are not one run of numbers: 141, the "YUV" format, lies between 129 and
    // 150, so a single range check over both ends would wrongly accept it.
    EXPECT_TRUE(IsASTCFormat(129));
    EXPECT_TRUE(IsASTCFormat(150));
    EXPECT_FALSE(IsASTCFormat(141));
    // Formats 4 and 8 are the sRGB and UNorm forms of RGBA8, so the two conversions must undo each
    // other.
    EXPECT_EQ(GetLinearFormat(4), 8);
    EXPECT_EQ(GetSRGBFormat(8), 4);
    EXPECT_EQ(GetMinimumSize(111), 16);
    EXPECT_EQ(GetMinimumSize(101), 1);
    // A row of 10 pixels is 2.5 blocks of 4, and 2.5 times 16 bytes is 40. The row size is not
    // rounded up to 3 whole blocks, which would give 48.
    EXPECT_EQ(GetRowSize(10, 101), 40);
}

TEST(GraphicsFormatQueries, SizeRulesApplyMinimumSizesBitsPerPixelAndWholeBlocks)
{
    // 8 bytes for 16 pixels is 4 bits per pixel, so 36 pixels take 18 bytes. The mip chain below
    // counts whole blocks for the same image, 2 by 2 blocks of 8 bytes, hence 32; the two
    // functions are not interchangeable here.
    EXPECT_EQ(ComputeImageSize(6, 6, 118), 18u); // ETC by bits per pixel
    EXPECT_EQ(ComputeMipChainSize(6, 6, 1, 118, 1), 32u);
    // Both sides rise from 2 to 16, and 16x16 pixels are two 16x8 blocks of 32 bytes.
    EXPECT_EQ(ComputeImageSize(2, 2, 111), 64u); // raised to the PVRTC minimum of 16
    // 5 pixels need 2 blocks each way, so 4 blocks of 16 bytes.
    EXPECT_EQ(ComputeImageSize(5, 5, 101), 64u);
    EXPECT_EQ(ComputeImageSize(4, 3, 8), 48u);
    EXPECT_EQ(ComputeImageSize(0, 3, 8), 0u);
    // Halving stops at 16 for this format: 256, 128, 64, 32, 16. Format 101 has a minimum of 1 and
    // goes on down to 1, which makes 9 levels.
    EXPECT_EQ(ComputeMipCount(256, 256, 1, 115), 5);
    EXPECT_EQ(ComputeMipCount(256, 256, 1, 101), 9);
    EXPECT_EQ(ComputeMipCount(0, 256, 1, 101), 0);
    // A mip count of zero or below gives an empty chain, not a base level.
    EXPECT_EQ(ComputeMipChainSize(8, 8, 1, 8, 0), 0u);
    EXPECT_EQ(ComputeMipChainSize(8, 8, 1, 8, -1), 0u);
    EXPECT_EQ(ComputeTextureSize(4, 4, 1, 8, 3), 64u + 16u + 4u);
    // Level 5 lies past the end of a 4x4 chain; each side is held at 1 pixel, so one 4-byte pixel
    // remains.
    EXPECT_EQ(ComputeMipLevelSize(4, 4, 8, 5), 4u);
}

TEST(GraphicsFormatQueries, SampleCountsPickTheirUsageAndOthersReadAsOne)
{
    // Pairs of sample count and expected usage. 3 falls between the supported counts and 16 above
    // them, and both give the usage of a single sample.
    const int32_t cases[][2] = {{1, 4}, {2, 11}, {4, 12}, {8, 13}, {3, 4}, {16, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "samples " << c[0]);
        EXPECT_EQ(GetSampleCountUsage(c[0]), c[1]);
    }
}
