/*
 * Converts one pixel with ScaleImage into each listed format and back, checking the stored bytes
 * before the returned channels so that an error in either direction shows.
 */
#include "Runtime/Graphics/Image/ScaleImage.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(ImageConversion, RoundTripsThroughEachFormatGiveTheCodedBytes)
{
    // One RGBA32 pixel (255, 128, 64, 32) into the format and back through the blitter.
    struct Case
    {
        int32_t format;
        std::vector<uint8_t> coded;
        uint8_t back[4];
    };
    auto floats = [](std::initializer_list<float> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    // Packed words are listed low byte first. RGB565 stores 31, 32 and 8 as 0xFC08, and repeating
    // the top bits on the way back gives 255, 130 and 66. RGB9e5 stores 256, 129 and 64 with a
    // shared scale of 1/256, so green returns as 129 / 256 * 255, about 128.5, which ends as 128.
    const Case cases[] = {
        {kTexFormatARGB32, {32, 255, 128, 64}, {255, 128, 64, 32}},
        {kTexFormatRGB565, {0x08, 0xFC}, {255, 130, 66, 255}},
        {kTexFormatRGBA4444, {0x42, 0xF8}, {255, 136, 68, 34}},
        {kTexFormatRHalf, {0x00, 0x3C}, {255, 255, 255, 255}}, // absent colour channels read back as 255
        {kTexFormatRGBAFloat, floats({255 / 255.0f, 128 / 255.0f, 64 / 255.0f, 32 / 255.0f}), {255, 128, 64, 32}},
        {kTexFormatRGB9e5Float, {0x00, 0x03, 0x01, 0x81}, {255, 128, 64, 255}},
    };
    const uint8_t source[4] = {255, 128, 64, 32};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        std::vector<uint8_t> coded(GetTextureFormatBytesPerPixel(c.format), 0);
        // The buffer size also serves as the row pitch below, so a wrong pixel size stops the test
        // here.
        ASSERT_EQ(coded.size(), c.coded.size());
        ASSERT_TRUE(ScaleImage(ImageReference{kTexFormatRGBA32, 1, 1, 4, const_cast<uint8_t*>(source)},
                               ImageReference{c.format, 1, 1, static_cast<int32_t>(coded.size()), coded.data()},
                               kImageFilterNone));
        EXPECT_EQ(coded, c.coded);
        uint8_t back[4] = {};
        ASSERT_TRUE(ScaleImage(ImageReference{c.format, 1, 1, static_cast<int32_t>(coded.size()), coded.data()},
                               ImageReference{kTexFormatRGBA32, 1, 1, 4, back}, kImageFilterNone));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(back[i], c.back[i]) << "channel " << i;
    }
}
