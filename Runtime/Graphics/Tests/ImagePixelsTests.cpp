/*
 * Exercises reading and writing of single pixels and pixel rectangles in raw image memory, for
 * plain and for block-compressed formats. Each test builds a small byte buffer whose pixel
 * positions can be worked out by hand, calls the pixel functions on it, and compares the colours,
 * the bytes left behind or the logged message. Refused calls are checked through a LogCapture,
 * which has to be alive before the call that logs. Rectangle reads are also checked against
 * single-pixel and whole-image reads of the same data, so the access paths have to agree with each
 * other.
 */
#include "Runtime/Graphics/ImagePixels.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(ImagePixels, WrittenColoursReadBackAtEachFormatsPrecision)
{
    // (0.2, 0.4, 0.6, 0.8) written, then read; channels a format lacks read as 1.
    struct Case
    {
        int32_t format;
        float r, g, b, a;
        // Largest error allowed per channel. For UNorm formats it is half a quantisation step of
        // the coarsest colour channel: in RGB565, 0.4 * 31 = 12.4 is stored as 12 and reads back
        // as 0.387, which is off by 0.013 and within 0.5 / 31 = 0.016. Zero demands the exact
        // float back.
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
        // Zero filling gives the untouched-bytes check below a known background.
        std::vector<uint8_t> pixels(static_cast<size_t>(bpp) * 6, 0);
        // The rows are tightly packed, so the row size is 3 * bpp and pixel (x, y) starts at byte
        // (y * 3 + x) * bpp.
        const ImageReference image{c.format, 3, 2, 3 * bpp, pixels.data()};
        // (2, 1) is pixel 1 * 3 + 2 = 5, the last of the six. A write that is too wide for the
        // format would run past the buffer, and one that lands too early shows up in the loop
        // below.
        SetPixelRGBAf(image, 2, 1, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
        const ColorRGBAf read = GetPixelRGBAf(image, 2, 1);
        EXPECT_NEAR(read.r, c.r, c.tolerance);
        EXPECT_NEAR(read.g, c.g, c.tolerance);
        EXPECT_NEAR(read.b, c.b, c.tolerance);
        EXPECT_NEAR(read.a, c.a, c.tolerance);
        // Covers the five pixels before the written one, for example bytes 0 to 19 when a pixel
        // takes 4 bytes.
        for (int i = 0; i < bpp * 5; ++i)
            EXPECT_EQ(pixels[i], 0) << "only the written pixel changes";
    }
}

// A refused read still returns a colour, with 1 in the channels checked here, and a refused write
// leaves the block as it was. Both log the format number, and the two messages differ in the
// operation they name.
TEST(ImagePixels, CompressedFormatsAreRefusedWithTheirNumber)
{
    LogCapture capture;
    // One 4 x 4 DXT5 block takes 16 bytes. The value 7 differs from the zeros written below, so a
    // stray write would be noticed.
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

// Values outside 0 to 1 clamp to the ends, and NaN has to give 0. It needs its own case because
// comparisons with NaN are false, so a clamp built from comparisons can let it through. Rounding
// goes to the nearest step: 0.5 * 255 = 127.5 becomes 128, while 127.4 stays 127.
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
        // Eight header bytes followed by four 16-bit channels make up the 16 bytes of an ASTC
        // block.
        std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        for (uint16_t v : {r, g, b, a})
        {
            // Each channel is stored low byte first.
            block.push_back(static_cast<uint8_t>(v & 0xFF));
            block.push_back(static_cast<uint8_t>(v >> 8));
        }
        return block;
    };
    // The left block is opaque red and the right one blue, so a read from the wrong block changes
    // both channels.
    std::vector<uint8_t> data = constantBlock(0xFFFF, 0, 0, 0xFFFF);
    // 0x8080 is 128 * 257, and 65535 is 255 * 257, so this alpha equals 128 / 255 exactly.
    const std::vector<uint8_t> second = constantBlock(0, 0, 0xFFFF, 0x8080);
    data.insert(data.end(), second.begin(), second.end());
    const ColorRGBAf left = GetImagePixel(data.data(), 12, 6, kTexFormatASTC_6x6, 2, 3);
    // x = 9 falls in block 9 / 6 = 1, at column 3 inside it. An x that was not reduced to the
    // block would miss its six columns.
    const ColorRGBAf right = GetImagePixel(data.data(), 12, 6, kTexFormatASTC_6x6, 9, 5);
    EXPECT_EQ(left.r, 1.0f);
    EXPECT_EQ(left.b, 0.0f);
    EXPECT_EQ(right.b, 1.0f);
    EXPECT_NEAR(right.a, 128.0f / 255, 0.5f / 255);
    // (40, -3) clamps to (11, 0), which lies in the blue block.
    EXPECT_EQ(GetImagePixel(data.data(), 12, 6, kTexFormatASTC_6x6, 40, -3).b, 1.0f) << "clamped into the image";
}

namespace ImagePixelsTestsCpp
{
// Copies the captured texts out in order. Comparing the whole list with a single expected string
// demands exactly one message with exactly that text, which is stricter than HasEntryContaining.
std::vector<std::string> Messages(const LogCapture& capture)
{
    std::vector<std::string> out;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        out.emplace_back(entry.message.c_str());
    return out;
}
} // namespace ImagePixelsTestsCpp

// Some rectangles break two rules at once, and the log must still hold one message. With x = -1
// and width 10, both the left edge and the right edge (-1 + 10 = 9 > 8) are wrong, and the right
// edge is reported. With x = -1 and y = -2, y is reported. Reordering the checks would change
// these texts.
TEST(ImagePixelBlock, BoundsFailuresNameTheLastCheckThatApplies)
{
    using ImagePixelsTestsCpp::Messages;
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    ColorRGBAf out[64];
    struct Case
    {
        int32_t x, y, w, h;
        const char* message;
    };
    const Case cases[] = {
        {-1, 0, 10, 2, "Texture rectangle is out of bounds (-1 + 10 > 8)"},
        {-1, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, 0, 2, 2, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, 7, 2, 2, "Texture rectangle is out of bounds (7 + 2 > 8)"},
        {0, 0, 0, 2, "Width and height must be positive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A new capture for each case keeps the messages of earlier cases out of the comparison.
        LogCapture capture;
        EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 8, 8, kTexFormatRGBA32, c.x, c.y, c.w, c.h, out));
        EXPECT_EQ(Messages(capture), std::vector<std::string>{c.message});
    }
}

// Covers three outcomes: ETC2 can be read as a partial rectangle, PVRTC can be read as a whole
// image but not in part, and a partial DXT5 read is refused.
TEST(ImagePixelBlock, CompressedReadsDecodeOnlyWhatTheFormatAllows)
{
    using ImagePixelsTestsCpp::Messages;
    // ETC2 blocks of arbitrary bits: a rectangle read block row by block row equals the same pixels of
    // the whole image decoded at once.
    const int32_t width = 16, height = 12;
    // 16 x 12 pixels are 4 x 3 blocks of 8 bytes, 96 bytes in all. The i >> 3 term in the fill
    // below is the block index, which makes the blocks differ so that a mix-up between them is
    // visible.
    std::vector<uint8_t> etc(CalculateImageSize(width, height, kTexFormatETC2_RGB));
    for (size_t i = 0; i < etc.size(); ++i)
        etc[i] = static_cast<uint8_t>(i * 37 + (i >> 3) * 11);
    std::vector<ColorRGBA32> whole(width * height);
    ASSERT_TRUE(GetImagePixelBlock32(etc.data(), width, height, kTexFormatETC2_RGB, 0, 0, width, height, whole.data()));
    std::vector<ColorRGBA32> part(6 * 5);
    // Columns 5 to 10 and rows 3 to 7 touch block columns 1 and 2 and block rows 0 and 1. The
    // rectangle starts inside a block, so the read has to cut pixels out of decoded blocks.
    ASSERT_TRUE(GetImagePixelBlock32(etc.data(), width, height, kTexFormatETC2_RGB, 5, 3, 6, 5, part.data()));
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t column = 0; column < 6; ++column)
            EXPECT_EQ(part[row * 6 + column], whole[(3 + row) * width + 5 + column]) << column << ", " << row;
    // The single-pixel path must agree as well: (9, 7) is whole[7 * 16 + 9] = whole[121], compared
    // on green after conversion back to a byte.
    const ColorRGBAf single = GetImagePixel(etc.data(), width, height, kTexFormatETC2_RGB, true, true, 9, 7);
    EXPECT_EQ(FloatToUNorm8(single.g), whole[7 * width + 9].g);

    std::vector<uint8_t> pvrtc(CalculateImageSize(8, 8, kTexFormatPVRTC_RGB4), 0x5A);
    std::vector<ColorRGBAf> out(64);
    EXPECT_TRUE(GetImagePixelBlock(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGB4, 0, 0, 8, 8, out.data()));
    const char* const kCannot = "Cannot access pixel data of compressed texture formats which cannot be partially "
                                "decompressed (such as Crunch).";
    // The 4 x 4 rectangle at the origin is refused for DXT5 even though it matches one whole
    // block.
    for (const int32_t format : {static_cast<int32_t>(kTexFormatPVRTC_RGB4), static_cast<int32_t>(kTexFormatDXT5)})
    {
        std::vector<uint8_t> data(CalculateImageSize(8, 8, format), 0);
        LogCapture capture;
        EXPECT_FALSE(GetImagePixelBlock(data.data(), 8, 8, format, 0, 0, 4, 4, out.data())) << format;
        EXPECT_EQ(Messages(capture), std::vector<std::string>{kCannot});
    }
}

// Each case breaks one rule, and a refusal must come before the first byte is written. BGRA32 is
// refused here although the single-pixel write accepts it.
TEST(ImagePixelBlock, WritesRefuseBeforeTouchingAPixel)
{
    using ImagePixelsTestsCpp::Messages;
    // The colours written contain the bytes 255 and 0 but never 7, so any written channel would
    // differ from this background.
    std::vector<uint8_t> pixels(4 * 4 * 4, 7);
    const std::vector<ColorRGBAf> colors(16, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    struct Case
    {
        // arraySize counts colours and not bytes: a 2 x 2 rectangle needs 4, so 3 is refused.
        int32_t format, x, y, w, h, arraySize;
        const char* message;
    };
    const Case cases[] = {
        {kTexFormatBGRA32, 0, 0, 2, 2, 4, "Unsupported TextureFormat(14) for SetPixel operations."},
        {kTexFormatDXT1, 0, 0, 2, 2, 4, "Unsupported TextureFormat(10) for SetPixel operations."},
        {kTexFormatRGBA32, 0, 0, 2, -1, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 3, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture capture;
        EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.arraySize, colors.data()));
        EXPECT_EQ(Messages(capture), std::vector<std::string>{c.message});
        for (uint8_t b : pixels)
            ASSERT_EQ(b, 7);
    }
    EXPECT_TRUE(SetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 2, 2, 2, 4, colors.data()));
    // Pixel (1, 2) is the rectangle's first corner, at byte (2 * 4 + 1) * 4 = 36. Its left
    // neighbour at byte 32 lies outside and keeps its 7.
    EXPECT_EQ(pixels[(2 * 4 + 1) * 4], 255);
    EXPECT_EQ(pixels[(2 * 4 + 0) * 4], 7);
}

TEST(ImagePixels, AddressingClampsOrRepeatsAndBilinearHasNoHalfPixelOffset)
{
    struct Case
    {
        int32_t coordinate, size;
        bool clamp;
        int32_t expected;
    };
    // Repeating has to give a non-negative result for negative input, whereas the C++ % operator
    // gives -5 % 4 = -1; the expected value is 3. Size 0 gives 0 in both modes, where a plain
    // modulo would divide by zero.
    const Case cases[] = {{-1, 4, true, 0}, {9, 4, true, 3},  {-1, 4, false, 3}, {-5, 4, false, 3},
                          {9, 4, false, 1}, {3, 0, false, 0}, {3, 0, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AddressImageCoordinate(c.coordinate, c.size, c.clamp), c.expected)
            << c.coordinate << " in " << c.size << (c.clamp ? " clamped" : " repeated");

    // A 2 x 2 Alpha8 image: 0, 100 / 200, 40.
    const uint8_t pixels[] = {0, 100, 200, 40};
    EXPECT_NEAR(GetImagePixelBilinear(pixels, 2, 2, kTexFormatAlpha8, true, true, 0.0f, 0.0f).a, 0.0f, 1e-6);
    // 0.25 * 2 = 0.5 lies halfway between columns 0 and 1, so the result is (0 + 100) / 2 = 50.
    // Subtracting half a pixel first would land on column 0 and give 0.
    EXPECT_NEAR(GetImagePixelBilinear(pixels, 2, 2, kTexFormatAlpha8, true, true, 0.25f, 0.0f).a, 50.0f / 255, 1e-5);
    EXPECT_NEAR(GetImagePixelBilinear(pixels, 2, 2, kTexFormatAlpha8, true, true, 0.25f, 0.25f).a,
                (0 * 0.25 + 100 * 0.25 + 200 * 0.25 + 40 * 0.25) / 255, 1e-5);
    // Repeating at the right edge blends the last column with the first.
    EXPECT_NEAR(GetImagePixelBilinear(pixels, 2, 2, kTexFormatAlpha8, false, true, 0.75f, 0.0f).a, 50.0f / 255, 1e-5);

    // Written through the addressing: (-1, 5) repeated lands on (3, 1) of a 4 x 4 image.
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);
    const ImageReference image{kTexFormatRGBA32, 4, 4, 16, rgba.data()};
    // The two false flags select repeating for x and y: -1 wraps to 3 and 5 wraps to 1, which puts
    // the pixel at byte (1 * 4 + 3) * 4 = 28.
    SetImagePixel(image, -1, 5, false, false, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(rgba[(1 * 4 + 3) * 4], 255);
    std::vector<uint8_t> argbFloat(16, 0);
    const ImageReference floats{kTexFormatARGBFloat, 1, 1, 16, argbFloat.data()};
    // 3.0 and -1.0 lie outside the UNorm range, so a detour through 8-bit values or a clamp would
    // lose them.
    SetImagePixel(floats, 0, 0, true, true, ColorRGBAf(0.1f, 0.2f, 3.0f, -1.0f));
    const ColorRGBAf back = GetImagePixel(argbFloat.data(), 1, 1, kTexFormatARGBFloat, true, true, 0, 0);
    EXPECT_EQ(back.r, 0.1f);
    EXPECT_EQ(back.b, 3.0f) << "floats are written unclamped";
    EXPECT_EQ(back.a, -1.0f);
}
