#include "Runtime/Graphics/ImagePixels.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(ImagePixels, WrittenColoursReadBackAtEachFormatsPrecision)
{
    // (0.2, 0.4, 0.6, 0.8) written, then read; channels a format lacks read as 1.
    struct Case
    {
        int32_t format;
        float r, g, b, a;
        float tolerance;
    };
    const Case cases[] = {
        {kTexFormatAlpha8, 1, 1, 1, 0.8f, 0.5f / 255},         {kTexFormatARGB4444, 0.2f, 0.4f, 0.6f, 0.8f, 0.5f / 15},
        {kTexFormatRGB24, 0.2f, 0.4f, 0.6f, 1, 0.5f / 255},    {kTexFormatRGBA32, 0.2f, 0.4f, 0.6f, 0.8f, 0.5f / 255},
        {kTexFormatARGB32, 0.2f, 0.4f, 0.6f, 0.8f, 0.5f / 255}, {kTexFormatARGBFloat, 0.2f, 0.4f, 0.6f, 0.8f, 0},
        {kTexFormatRGB565, 0.2f, 0.4f, 0.6f, 1, 0.5f / 31},    {kTexFormatBGR24, 0.2f, 0.4f, 0.6f, 1, 0.5f / 255},
        {kTexFormatR16, 0.2f, 1, 1, 1, 0.5f / 65535},          {kTexFormatRGBA4444, 0.2f, 0.4f, 0.6f, 0.8f, 0.5f / 15},
        {kTexFormatBGRA32, 0.2f, 0.4f, 0.6f, 0.8f, 0.5f / 255}, {kTexFormatRHalf, 0.2f, 1, 1, 1, 0.001f},
        {kTexFormatRGHalf, 0.2f, 0.4f, 1, 1, 0.001f},          {kTexFormatRGBAHalf, 0.2f, 0.4f, 0.6f, 0.8f, 0.001f},
        {kTexFormatRFloat, 0.2f, 1, 1, 1, 0},                  {kTexFormatRGFloat, 0.2f, 0.4f, 1, 1, 0},
        {kTexFormatRGBAFloat, 0.2f, 0.4f, 0.6f, 0.8f, 0},      {kTexFormatRGB9e5Float, 0.2f, 0.4f, 0.6f, 1, 0.004f},
        {kTexFormatRGBFloat, 0.2f, 0.4f, 0.6f, 1, 0},          {kTexFormatRG16, 0.2f, 0.4f, 1, 1, 0.5f / 255},
        {kTexFormatR8, 0.2f, 1, 1, 1, 0.5f / 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        const int32_t bpp = GetTextureFormatBytesPerPixel(c.format);
        std::vector<uint8_t> pixels(static_cast<size_t>(bpp) * 6, 0);
        const ImageReference image{c.format, 3, 2, 3 * bpp, pixels.data()};
        SetPixelRGBAf(image, 2, 1, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
        const ColorRGBAf read = GetPixelRGBAf(image, 2, 1);
        EXPECT_NEAR(read.r, c.r, c.tolerance);
        EXPECT_NEAR(read.g, c.g, c.tolerance);
        EXPECT_NEAR(read.b, c.b, c.tolerance);
        EXPECT_NEAR(read.a, c.a, c.tolerance);
        for (int i = 0; i < bpp * 5; ++i)
            EXPECT_EQ(pixels[i], 0) << "only the written pixel changes";
    }
}

TEST(ImagePixels, CompressedFormatsAreRefusedWithTheirNumber)
{
    LogCapture capture;
    std::vector<uint8_t> block(16, 7);
    const ImageReference image{kTexFormatDXT5, 4, 4, 16, block.data()};
    const ColorRGBAf read = GetPixelRGBAf(image, 0, 0);
    EXPECT_EQ(read.r, 1.0f);
    EXPECT_EQ(read.a, 1.0f);
    EXPECT_TRUE(capture.HasEntryContaining("Unsupported TextureFormat(12) for GetPixel operations."));
    SetPixelRGBAf(image, 0, 0, ColorRGBAf(0, 0, 0, 0));
    EXPECT_TRUE(capture.HasEntryContaining("Unsupported TextureFormat(12) for SetPixel operations."));
    EXPECT_EQ(block[0], 7);
}

TEST(ImagePixels, FloatConversionRoundsAndClamps)
{
    const struct
    {
        float value;
        uint8_t expected;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {7.0f, 255}, {NAN, 0}, {127.4f / 255, 127}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatToUNorm8(c.value), c.expected);
    }
}

TEST(ImagePixels, ASTCPixelReadsDecodeTheBlockThatHoldsThem)
{
    // A 12 x 6 image of two 6 x 6 blocks: one void-extent block of constant colour each (the
    // format's own encoding of a single colour: 0xFC marker bits, then four 16-bit UNorm channels).
    auto constantBlock = [](uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        for (uint16_t v : {r, g, b, a})
        {
            block.push_back(static_cast<uint8_t>(v & 0xFF));
            block.push_back(static_cast<uint8_t>(v >> 8));
        }
        return block;
    };
    std::vector<uint8_t> data = constantBlock(0xFFFF, 0, 0, 0xFFFF);
    const std::vector<uint8_t> second = constantBlock(0, 0, 0xFFFF, 0x8080);
    data.insert(data.end(), second.begin(), second.end());
    const ColorRGBAf left = GetImagePixel(data.data(), 12, 6, kTexFormatASTC_6x6, 2, 3);
    const ColorRGBAf right = GetImagePixel(data.data(), 12, 6, kTexFormatASTC_6x6, 9, 5);
    EXPECT_EQ(left.r, 1.0f);
    EXPECT_EQ(left.b, 0.0f);
    EXPECT_EQ(right.b, 1.0f);
    EXPECT_NEAR(right.a, 128.0f / 255, 0.5f / 255);
    EXPECT_EQ(GetImagePixel(data.data(), 12, 6, kTexFormatASTC_6x6, 40, -3).b, 1.0f) << "clamped into the image";
}
