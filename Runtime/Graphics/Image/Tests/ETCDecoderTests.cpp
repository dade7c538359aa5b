/*
 * Checks the ETC and EAC decoder in two ways: against values worked out by hand, and by comparing
 * two decodes of the same blocks. Seeded random blocks feed the comparisons of image sizes, pixel
 * formats and row widths, where no expected picture is needed. ChannelBlock and PutBigEndian build
 * the blocks whose result can be calculated. Most tests call DecodeETCImage directly, while the
 * last goes through DecompressNativeTextureFormat.
 */
#include "Runtime/Graphics/Image/ETCDecoder.h"

#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace ETCDecoderTestsCpp
{
void PutBigEndian(uint64_t word, uint8_t* into)
{
    // The low byte goes last, so the base value at the top of a ChannelBlock word lands in byte 0.
    for (int32_t i = 7; i >= 0; --i, word >>= 8)
        into[i] = static_cast<uint8_t>(word & 0xFF);
}

// An 8-bit channel block: base, multiplier, table and one 3-bit index for every pixel.
uint64_t ChannelBlock(uint32_t base, uint32_t multiplier, uint32_t table, uint32_t index)
{
    // The arguments are not masked, so they must fit their fields: 8 bits for the base, 4 for the
    // multiplier, 4 for the table and 3 for the index. Sixteen indices fill the low 48 bits, from
    // shift 45 down to 0. Since all are equal, pixel order does not matter.
    uint64_t word = uint64_t(base) << 56 | uint64_t(multiplier) << 52 | uint64_t(table) << 48;
    for (int32_t i = 0; i < 16; ++i)
        word |= uint64_t(index) << (45 - 3 * i);
    return word;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    // The standard fixes the output of mt19937 for a given seed, so every run and platform decodes
    // the same blocks.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random() & 0xFF);
    return bytes;
}
} // namespace ETCDecoderTestsCpp

TEST(ETCDecoder, PartialEdgeBlocksWriteThePixelsOfTheFullyDecodedBlockWhenTheImageIsSixBySix)
{
    using namespace ETCDecoderTestsCpp;
    // Both 8x8 and 6x6 round up to 2x2 blocks of 8 bytes, so the same 32 bytes serve both decodes.
    // Only the destination differs: in the smaller image the right and bottom blocks may write
    // just two columns or rows.
    const std::vector<uint8_t> blocks = RandomBytes(4 * 8, 7);
    std::vector<uint8_t> full(8 * 8 * 4, 0);
    ASSERT_TRUE(DecodeETCImage(kTexFormatETC2_RGB, kTexFormatRGBA32, 8, 8, blocks.data(), 8, 8, full.data()));
    std::vector<uint8_t> cut(6 * 6 * 4 + 4, 0xCD);
    ASSERT_TRUE(DecodeETCImage(kTexFormatETC2_RGB, kTexFormatRGBA32, 6, 6, blocks.data(), 6, 6, cut.data()));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            EXPECT_EQ(0, memcmp(&cut[(y * 6 + x) * 4], &full[(y * 8 + x) * 4], 4));
        }
    EXPECT_EQ(cut[6 * 6 * 4], 0xCD) << "nothing written past the 6x6 destination";
}

TEST(ETCDecoder, ChannelBlocksFollowTheEightBitFormulaWhenClampedOrWithoutMultiplier)
{
    using namespace ETCDecoderTestsCpp;
    struct Case
    {
        uint32_t base, multiplier, table, index;
        // Holds base + table entry * multiplier, clamped to 0..255. For the fourth case that is
        // 100 + 2 * 2 = 104, and for the last 100 - 1 * 3 = 97.
        uint8_t expected;
    };
    // Table 0 holds -3, -6, -9, -15, 2, 5, 8, 14.
    const Case cases[] = {
        {200, 10, 0, 7, 255}, // 200 + 140 clamps
        {200, 0, 0, 7, 200},  // no multiplier: the base
        {10, 15, 0, 3, 0},    // 10 - 225 clamps
        {100, 2, 0, 4, 104},
        {100, 3, 13, 0, 97}, // table 13 index 0 is -1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " multiplier " << c.multiplier << " index " << c.index);
        uint8_t block[16];
        // The block is written twice because the formats read different amounts. EAC_R takes only
        // the first 8 bytes, EAC_RG takes red from the first half and green from the second, and
        // ETC2_RGBA8 takes alpha from the first half.
        PutBigEndian(ChannelBlock(c.base, c.multiplier, c.table, c.index), block);
        PutBigEndian(ChannelBlock(c.base, c.multiplier, c.table, c.index), block + 8);
        uint8_t r8[16];
        ASSERT_TRUE(DecodeETCImage(kTexFormatEAC_R, kTexFormatR8, 4, 4, block, 4, 4, r8));
        for (uint8_t value : r8)
            EXPECT_EQ(value, c.expected);
        uint8_t rgba[64];
        ASSERT_TRUE(DecodeETCImage(kTexFormatEAC_RG, kTexFormatRGBA32, 4, 4, block, 4, 4, rgba));
        EXPECT_EQ(rgba[0], c.expected);
        EXPECT_EQ(rgba[1], c.expected);
        EXPECT_EQ(rgba[2], 0);
        EXPECT_EQ(rgba[3], 255);
        // The alpha half of ETC2_RGBA8 is the same block.
        ASSERT_TRUE(DecodeETCImage(kTexFormatETC2_RGBA8, kTexFormatRGBA32, 4, 4, block, 4, 4, rgba));
        // Byte 63 is the alpha of the last pixel, 15 * 4 + 3.
        EXPECT_EQ(rgba[63], c.expected);
    }
}

TEST(ETCDecoder, PunchThroughAlphaIsOpaqueOrTransparentWhenDecodedToRGBA4444)
{
    using namespace ETCDecoderTestsCpp;
    const std::vector<uint8_t> blocks = RandomBytes(64 * 8, 11);
    std::vector<uint16_t> pixels(32 * 32);
    ASSERT_TRUE(DecodeETCImage(kTexFormatETC2_RGBA1, kTexFormatRGBA4444, 32, 32, blocks.data(), 32, 32,
                               reinterpret_cast<uint8_t*>(pixels.data())));
    std::vector<uint8_t> rgba(32 * 32 * 4);
    ASSERT_TRUE(DecodeETCImage(kTexFormatETC2_RGBA1, kTexFormatRGBA32, 32, 32, blocks.data(), 32, 32, rgba.data()));
    int transparent = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const uint16_t nibble = pixels[i] & 0xF;
        ASSERT_TRUE(nibble == 0 || nibble == 15) << "pixel " << i;
        ASSERT_EQ(nibble == 0 ? 0 : 255, rgba[i * 4 + 3]);
        // The other nibbles are the 8-bit channels' top bits.
        EXPECT_EQ(pixels[i] >> 12, rgba[i * 4] >> 4);
        // The channels are truncated, not rounded: an 8-bit value of 0x8F is stored as 8.
        EXPECT_EQ((pixels[i] >> 8) & 0xF, rgba[i * 4 + 1] >> 4);
        EXPECT_EQ((pixels[i] >> 4) & 0xF, rgba[i * 4 + 2] >> 4);
        if (nibble == 0)
        {
            ++transparent;
            EXPECT_EQ(rgba[i * 4] | rgba[i * 4 + 1] | rgba[i * 4 + 2], 0) << "transparent pixels are black";
        }
    }
    // Without a transparent pixel the black check above would never have run.
    EXPECT_GT(transparent, 0) << "random blocks with the opaque bit clear hold transparent pixels";
}

TEST(ETCDecoder, SixteenAndEightBitDestinationsPackTheRGBA32ChannelsWhenDecoded)
{
    using namespace ETCDecoderTestsCpp;
    const std::vector<uint8_t> blocks = RandomBytes(16 * 16, 3);
    std::vector<uint8_t> rgba(16 * 16 * 4);
    ASSERT_TRUE(DecodeETCImage(kTexFormatETC_RGB4, kTexFormatRGBA32, 16, 16, blocks.data(), 16, 16, rgba.data()));
    std::vector<uint16_t> rgb565(16 * 16);
    ASSERT_TRUE(DecodeETCImage(kTexFormatETC_RGB4, kTexFormatRGB565, 16, 16, blocks.data(), 16, 16,
                               reinterpret_cast<uint8_t*>(rgb565.data())));
    for (size_t i = 0; i < rgb565.size(); ++i)
    {
        EXPECT_EQ(rgba[i * 4 + 3], 255);
        // Low bits are dropped to leave 5, 6 and 5 bits. For example, (255, 130, 66) becomes 31,
        // 32 and 8, which pack to 0xFC08.
        EXPECT_EQ(rgb565[i], (rgba[i * 4] >> 3) << 11 | (rgba[i * 4 + 1] >> 2) << 5 | (rgba[i * 4 + 2] >> 3));
    }
    // Reuses rgba for an image half as tall, so only its first 128 pixels are rewritten and the
    // loop below stops there.
    ASSERT_TRUE(DecodeETCImage(kTexFormatEAC_RG, kTexFormatRGBA32, 16, 8, blocks.data(), 16, 8, rgba.data()));
    std::vector<uint8_t> rg(16 * 8 * 2);
    ASSERT_TRUE(DecodeETCImage(kTexFormatEAC_RG, kTexFormatRG16, 16, 8, blocks.data(), 16, 8, rg.data()));
    for (size_t i = 0; i < 16 * 8; ++i)
    {
        EXPECT_EQ(rg[i * 2], rgba[i * 4]);
        EXPECT_EQ(rg[i * 2 + 1], rgba[i * 4 + 1]);
    }
}

TEST(ETCDecoder, UnlistedDestinationsAndSignedFormatsDecodeNothing)
{
    struct Case
    {
        int32_t source, destination;
    };
    // Support depends on the pair, not on the destination alone. RGBA4444 is accepted from
    // ETC2_RGBA1 but refused from ETC2_RGB, and RGB565 is accepted from ETC_RGB4 but refused from
    // ETC2_RGBA8.
    const Case cases[] = {{kTexFormatETC2_RGB, kTexFormatRGBA4444},  {kTexFormatETC2_RGBA8, kTexFormatRGB565},
                          {kTexFormatEAC_R_SIGNED, kTexFormatRGBA32}, {kTexFormatEAC_RG_SIGNED, kTexFormatRGBA32},
                          {kTexFormatDXT1, kTexFormatRGBA32},        {kTexFormatEAC_R, kTexFormatRGBAFloat}};
    const std::vector<uint8_t> blocks(64, 0x5A);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " destination " << c.destination);
        // Sixteen bytes a pixel leaves room for RGBAFloat, the widest destination listed.
        std::vector<uint8_t> dst(4 * 4 * 16, 0x11);
        EXPECT_FALSE(CanDecodeETC(c.source, c.destination));
        EXPECT_FALSE(DecodeETCImage(c.source, c.destination, 4, 4, blocks.data(), 4, 4, dst.data()));
        EXPECT_EQ(dst, std::vector<uint8_t>(4 * 4 * 16, 0x11));
    }
}

TEST(ETCDecoder, TheBlockDecompressorDecodesETCIntoWiderRows)
{
    using namespace ETCDecoderTestsCpp;
    const std::vector<uint8_t> blocks = RandomBytes(4 * 16, 5);
    std::vector<uint8_t> narrow(8 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, 8, 8, blocks.data(), 8, 8,
                                              narrow.data()));
    std::vector<uint8_t> wide(12 * 8 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, 8, 8, blocks.data(), 12, 8,
                                              wide.data()));
    for (int32_t y = 0; y < 8; ++y)
    {
        EXPECT_EQ(0, memcmp(&wide[y * 12 * 4], &narrow[y * 8 * 4], 8 * 4));
        // Pixel 8 is the first one beyond the image in a 12-pixel row and must keep its fill
        // value.
        EXPECT_EQ(wide[(y * 12 + 8) * 4], 0xEE);
    }
}
