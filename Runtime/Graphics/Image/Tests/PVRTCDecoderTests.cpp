// The PVRTC block layout for every image size: each stored block read once and only stored blocks
// read, and each pixel decoded from the block it lies in.
#include "Runtime/Graphics/Image/PVRTCDecoder.h"

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace PVRTCDecoderTestsCpp
{
// The twiddled order of square and power-of-two layouts: the bits of y and x interleaved up to the
// smaller count, the larger coordinate's high bits above.
uint32_t PowerOfTwoIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    uint32_t index = 0;
    uint32_t bit = 0;
    for (; (1u << bit) < std::min(blocksX, blocksY); ++bit)
        index |= ((y >> bit) & 1u) << (2 * bit) | ((x >> bit) & 1u) << (2 * bit + 1);
    return index | ((blocksX > blocksY ? x : y) >> bit) << (2 * bit);
}

bool IsPowerOfTwo(uint32_t n)
{
    return (n & (n - 1)) == 0;
}

// Colour A opaque black, colour B opaque white, direct modulation: a pixel is white when its weight
// is 8 (every modulation bit of its block set) and black when it is 0.
constexpr uint32_t kBlackAndWhite = 0xFFFF8000u;

void PutWord(uint8_t* at, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(word >> (8 * i));
}
} // namespace PVRTCDecoderTestsCpp

using namespace PVRTCDecoderTestsCpp;

TEST(PVRTCDecoder, TwiddledIndexGivesEachBlockAPlaceOfItsOwnInTheDataWhenTheCountsAreNotPowersOfTwo)
{
    struct Case
    {
        uint32_t blocksX, blocksY;
    };
    const Case cases[] = {{2, 2}, {4, 2}, {2, 8}, {8, 8}, {16, 4}, {2, 3}, {3, 2}, {3, 3},
                          {2, 5}, {5, 7}, {6, 4}, {7, 16}, {12, 20}, {33, 2}, {2, 33}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blocksX << " x " << c.blocksY << " blocks");
        const uint32_t count = c.blocksX * c.blocksY;
        const bool powersOfTwo = IsPowerOfTwo(c.blocksX) && IsPowerOfTwo(c.blocksY);
        std::vector<int> reads(count, 0);
        for (uint32_t y = 0; y < c.blocksY; ++y)
        {
            for (uint32_t x = 0; x < c.blocksX; ++x)
            {
                const uint32_t index = GetPVRTCTwiddledIndex(x, y, c.blocksX, c.blocksY);
                ASSERT_LT(index, count) << "block " << x << ", " << y;
                ++reads[index];
                if (powersOfTwo)
                    EXPECT_EQ(index, PowerOfTwoIndex(x, y, c.blocksX, c.blocksY)) << "block " << x << ", " << y;
            }
        }
        EXPECT_EQ(std::count(reads.begin(), reads.end(), 1), static_cast<std::ptrdiff_t>(count));
    }
}

TEST(PVRTCDecoder, EachPixelTakesTheBlockItLiesInWhenTheImageEndsInPartBlocksOrOddCounts)
{
    struct Case
    {
        bool twoBpp;
        int32_t width, height;
    };
    // 4 x 12 at 2 bpp is 2 x 3 blocks; widths and heights that are not whole blocks end in a part block.
    const Case cases[] = {{true, 4, 12},  {true, 16, 16}, {true, 20, 8},  {true, 24, 12}, {true, 17, 5},
                          {true, 40, 28}, {false, 4, 4},  {false, 5, 3},  {false, 12, 12}, {false, 13, 20},
                          {false, 8, 36}, {false, 28, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.twoBpp ? "2" : "4") << " bpp, " << c.width << " x " << c.height);
        const int32_t format = c.twoBpp ? kTexFormatPVRTC_RGB2 : kTexFormatPVRTC_RGB4;
        const int32_t blockWidth = c.twoBpp ? 8 : 4;
        int32_t blocksX = 0, blocksY = 0;
        GetPVRTCBlockCounts(c.twoBpp, c.width, c.height, blocksX, blocksY);
        // The layout the decoder reads is the one a texture of that size stores.
        ASSERT_EQ(static_cast<uint32_t>(blocksX * blocksY * 8), CalculateImageSize(c.width, c.height, format));
        ASSERT_GE(blocksX * blockWidth, c.width);
        ASSERT_GE(blocksY * 4, c.height);
        // Exactly the stored bytes on the heap, so a read past them is a read past the buffer.
        std::vector<uint8_t> blocks(static_cast<size_t>(blocksX) * blocksY * 8);
        for (int32_t by = 0; by < blocksY; ++by)
        {
            for (int32_t bx = 0; bx < blocksX; ++bx)
            {
                const uint32_t index = GetPVRTCTwiddledIndex(bx, by, blocksX, blocksY);
                ASSERT_LT(index, static_cast<uint32_t>(blocksX * blocksY)) << "block " << bx << ", " << by;
                uint8_t* block = &blocks[index * size_t(8)];
                PutWord(block, (bx + by) % 2 != 0 ? 0xFFFFFFFFu : 0u);
                PutWord(block + 4, kBlackAndWhite);
            }
        }
        std::vector<uint8_t> rgba(static_cast<size_t>(c.width) * c.height * 4);
        ASSERT_TRUE(DecodePVRTCImage(c.twoBpp, c.width, c.height, blocks.data(), c.width, rgba.data()));
        for (int32_t y = 0; y < c.height; ++y)
        {
            for (int32_t x = 0; x < c.width; ++x)
            {
                const uint8_t* pixel = &rgba[(static_cast<size_t>(y) * c.width + x) * 4];
                const uint8_t expected = (x / blockWidth + y / 4) % 2 != 0 ? 255 : 0;
                ASSERT_EQ(pixel[0], expected) << "pixel " << x << ", " << y;
                ASSERT_EQ(pixel[1], expected) << "pixel " << x << ", " << y;
                ASSERT_EQ(pixel[2], expected) << "pixel " << x << ", " << y;
                ASSERT_EQ(pixel[3], 255) << "pixel " << x << ", " << y;
            }
        }
    }
}
