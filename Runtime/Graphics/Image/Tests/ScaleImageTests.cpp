/*
 * Checks image scaling and pixel format conversion, both on whole images and on single rows. The
 * whole-image tests build TestImage sources and destinations, write pixels through the codec of
 * the format, scale, and read the result back as 8-bit RGBA. The row tests fill a BlitterRowJob by
 * hand with pointers, count, positions and weights, then run a kernel on it. Where a refusal is
 * expected, a LogCapture is opened before the call so that the message can be checked too.
 */
#include "Runtime/Graphics/Image/ScaleImage.h"

#include "Runtime/Graphics/Image/BlitterConverters.h"
#include "Runtime/Graphics/Image/ImageScalingRows.h"
#include "Runtime/Graphics/Image/PixelCodecs.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace ScaleImageTestsDetail
{
// An image whose pixels sit in an allocation of exactly their size (rows packed), so a read or
// write past the last pixel is caught by the address sanitizer.
struct TestImage
{
    // Owns the pixels; ref.data is a plain pointer into this allocation, so a TestImage has to
    // outlive the use of its ref.
    std::unique_ptr<uint8_t[]> bytes;
    ImageReference ref;
    // Pixels start as zeros and rows have no padding. An image with no area still allocates one
    // byte but gets a null data pointer, so its reference offers nothing to read.
    TestImage(int32_t format, int32_t width, int32_t height)
    {
        const int bpp = GetTextureFormatBytesPerPixel(format);
        const size_t size = static_cast<size_t>(width) * height * bpp;
        bytes.reset(new uint8_t[size == 0 ? 1 : size]);
        memset(bytes.get(), 0, size);
        ref = ImageReference{format, width, height, width * bpp, size == 0 ? nullptr : bytes.get()};
    }
    uint8_t* Pixel(int x, int y) { return ref.data + y * ref.rowPitch + x * GetTextureFormatBytesPerPixel(ref.format); }
    void SetRGBA(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const uint8_t rgba[4] = {r, g, b, a};
        // The codec pointer is used unchecked, so the image's format must have a codec. Channels
        // go in as R, G, B, A whatever order the format stores them in.
        FindPixelCodec(ref.format)->pack8(rgba, Pixel(x, y));
    }
    std::vector<uint8_t> RGBA(int x, int y)
    {
        uint8_t rgba[4];
        FindPixelCodec(ref.format)->unpack8(Pixel(x, y), rgba);
        return std::vector<uint8_t>(rgba, rgba + 4);
    }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// A size mismatch ends this helper before the loop can index past the shorter vector. The fatal
// assertion returns from this function alone, so the calling test goes on.
void ExpectNear(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}
} // namespace ScaleImageTestsDetail

using namespace ScaleImageTestsDetail;

// Pins the choice of working format alone, with no pixels involved. The nearest cases also depend
// on the two widths, which is why the table carries them.
TEST(ScaleImage, ChoosesTheWorkingFormatByFilterAndPreferenceAndFallsBackToARGB32)
{
    struct Case
    {
        int32_t src, dst, srcWidth, dstWidth;
        ImageFilter filter;
        int32_t expected;
    };
    const Case cases[] = {
        {4, 4, 8, 8, kImageFilterBilinear, 4},   // same format: its own kernel
        {9, 9, 8, 8, kImageFilterBilinear, 9},   // the 16-bit one-channel kernel
        {4, 14, 8, 8, kImageFilterBilinear, 14}, // 14 comes before 4 in the preference list
        {5, 4, 8, 8, kImageFilterBilinear, 5},
        {3, 7, 8, 8, kImageFilterBilinear, 3},
        {63, 9, 8, 8, kImageFilterBilinear, 5},      // neither is preferred
        {17, 17, 8, 8, kImageFilterBilinear, 5},     // no integer kernel for half floats
        {1002, 1002, 8, 8, kImageFilterBilinear, 5}, // 1002 has no bilinear kernel
        {3, 4, 4, 8, kImageFilterNearest, 4},        // the wider image's format
        {3, 4, 8, 4, kImageFilterNearest, 3},
        {3, 4, 8, 8, kImageFilterNearest, 4},  // equal widths: the destination's
        {3, 17, 4, 8, kImageFilterNearest, 5}, // 8-byte pixels have no nearest kernel
        {14, 14, 8, 8, kImageFilterNone, 14},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst << " filter " << c.filter);
        EXPECT_EQ(ChooseScalingWorkingFormat(c.src, c.dst, c.srcWidth, c.dstWidth, c.filter), c.expected);
    }
}

TEST(ScaleImage, ScalesBetweenPixelFormatsWhenGivenATableOfCases)
{
    // A 2 x 2 source of four primaries-and-grey pixels in each source format; the destination's
    // corners must keep the source corners (bilinear upscale) in the destination's format.
    struct Case
    {
        int32_t src, dst;
        ImageFilter filter;
        int tolerance; // bits lost to the formats' precision
    };
    const Case cases[] = {
        {5, 5, kImageFilterBilinear, 0},  {4, 14, kImageFilterBilinear, 0}, {3, 5, kImageFilterBilinear, 0},
        {5, 3, kImageFilterBilinear, 0},  {3, 8, kImageFilterBilinear, 0},  {1000, 4, kImageFilterBilinear, 0},
        {7, 4, kImageFilterBilinear, 8},  {4, 7, kImageFilterBilinear, 8},  {13, 2, kImageFilterBilinear, 17},
        {62, 4, kImageFilterBilinear, 0}, {63, 9, kImageFilterBilinear, 0}, {9, 63, kImageFilterBilinear, 1},
        {17, 4, kImageFilterBilinear, 1}, {4, 20, kImageFilterBilinear, 1}, {3, 4, kImageFilterNearest, 0},
        {4, 3, kImageFilterNearest, 0},   {20, 4, kImageFilterNearest, 1},  {8, 14, kImageFilterNearest, 0},
    };
    const uint8_t corners[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {200, 100, 50, 255}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst << " filter " << c.filter);
        TestImage src(c.src, 2, 2);
        uint8_t expected[4][4];
        for (int i = 0; i < 4; ++i)
        {
            src.SetRGBA(i % 2, i / 2, corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
            uint8_t roundTrip[4];
            // The source pixel is read back rather than taken from corners, so what the source
            // format already lost is part of the expectation. The destination format's loss is
            // added the same way, leaving the tolerance for the scaling itself.
            FindPixelCodec(c.src)->unpack8(src.Pixel(i % 2, i / 2), roundTrip);
            uint8_t packed[16];
            FindPixelCodec(c.dst)->pack8(roundTrip, packed);
            FindPixelCodec(c.dst)->unpack8(packed, expected[i]); // what the formats can hold
        }
        TestImage dst(c.dst, 3, 3);
        ASSERT_TRUE(ScaleImage(src.ref, dst.ref, c.filter));
        // Where the source corners land, in the order of the corners table. From 2 to 3 pixels the
        // outer centres map to 0.5 * 2 / 3 - 0.5 = -0.17 and to 1.17, which clamp to source pixels
        // 0 and 1, so no blending reaches the corners.
        const int at[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            ExpectNear(dst.RGBA(at[i][0], at[i][1]), std::vector<uint8_t>(expected[i], expected[i] + 4), c.tolerance);
        }
    }
}

// Each colour channel adds up to 400 over the four pixels, red as 0 + 100 + 200 + 100, so the
// centre is 100 in all three. The corners must match exactly.
TEST(ScaleImage, AveragesTheFourSourcePixelsAtTheCentreWhenUpscalingTwoByTwoToThreeByThree)
{
    TestImage src(kTexFormatARGB32, 2, 2);
    src.SetRGBA(0, 0, 0, 40, 200, 255);
    src.SetRGBA(1, 0, 100, 80, 0, 255);
    src.SetRGBA(0, 1, 200, 120, 100, 255);
    src.SetRGBA(1, 1, 100, 160, 100, 255);
    TestImage dst(kTexFormatARGB32, 3, 3);
    ASSERT_TRUE(ScaleImage(src.ref, dst.ref, kImageFilterBilinear));
    EXPECT_EQ(dst.RGBA(0, 0), Bytes({0, 40, 200, 255}));
    EXPECT_EQ(dst.RGBA(2, 0), Bytes({100, 80, 0, 255}));
    EXPECT_EQ(dst.RGBA(0, 2), Bytes({200, 120, 100, 255}));
    EXPECT_EQ(dst.RGBA(2, 2), Bytes({100, 160, 100, 255}));
    ExpectNear(dst.RGBA(1, 1), Bytes({100, 100, 100, 255}), 1); // truncated, never rounded up
}

// Sampling goes by pixel centres: destination pixel 0 maps to 0.5 * 2 - 0.5 = 0.5 and pixel 1 to
// 2.5, halfway between source pairs. That gives (10 + 30) / 2 = 20 and (100 + 200) / 2 = 150,
// where lining up the end pixels would give 10 and 200.
TEST(ScaleImage, SamplesBetweenSourcePairsWhenDownscalingByTwo)
{
    TestImage src(kTexFormatR8, 4, 1);
    const uint8_t values[4] = {10, 30, 100, 200};
    memcpy(src.ref.data, values, 4);
    TestImage dst(kTexFormatR8, 2, 1);
    ASSERT_TRUE(ScaleImage(src.ref, dst.ref, kImageFilterBilinear));
    EXPECT_EQ(dst.ref.data[0], 20);
    EXPECT_EQ(dst.ref.data[1], 150);
}

// With no right-hand neighbour, the four columns must repeat one vertical blend. The middle row
// lies halfway, so red 200 becomes 100 and alpha 240 becomes 120. Alpha is blended like a colour
// and does not weight the others; with weighting, red would stay 200 because the upper pixel is
// fully transparent.
TEST(ScaleImage, BlendsOnlyVerticallyWhenTheSourceIsOnePixelWide)
{
    TestImage src(kTexFormatRGBA32, 1, 2);
    src.SetRGBA(0, 0, 0, 0, 0, 0);
    src.SetRGBA(0, 1, 200, 100, 40, 240);
    TestImage dst(kTexFormatRGBA32, 4, 3);
    ASSERT_TRUE(ScaleImage(src.ref, dst.ref, kImageFilterBilinear));
    for (int x = 0; x < 4; ++x)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(dst.RGBA(x, 0), Bytes({0, 0, 0, 0}));
        ExpectNear(dst.RGBA(x, 1), Bytes({100, 50, 20, 120}), 1);
        EXPECT_EQ(dst.RGBA(x, 2), Bytes({200, 100, 40, 240}));
    }
}

TEST(ScaleImage, ReadsAndWritesNoPixelPastARowWhenScalingEveryKernelUpAndDown)
{
    // Exact-size allocations: the sanitizer reports any byte touched past the last pixel.
    const int32_t formats[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 14, 15, 16, 17, 18, 19, 20, 22, 62, 63, 1000, 1001, 1002};
    // Source width and height, then destination width and height. The 1 x 1 source has neither a
    // right neighbour nor a lower row, and the odd widths leave a remainder when a row is handled
    // in even blocks of pixels.
    const int sizes[][4] = {{1, 1, 7, 5}, {7, 5, 1, 1}, {5, 3, 9, 8}, {9, 8, 4, 3}, {2, 2, 3, 3}, {13, 1, 6, 2}};
    for (int32_t format : formats)
    {
        for (ImageFilter filter : {kImageFilterNearest, kImageFilterBilinear})
        {
            for (const auto& size : sizes)
            {
                SCOPED_TRACE(testing::Message() << "format " << format << " filter " << filter << " " << size[0] << "x"
                                                << size[1] << " -> " << size[2] << "x" << size[3]);
                TestImage src(format, size[0], size[1]);
                // Arbitrary bytes are enough, even as bit patterns of the float formats, because
                // this test looks at success and memory bounds and not at the resulting colours.
                for (int i = 0; i < size[0] * size[1] * GetTextureFormatBytesPerPixel(format); ++i)
                    src.ref.data[i] = static_cast<uint8_t>(i * 37);
                TestImage dst(format == 3 ? 5 : format, size[2], size[3]);
                EXPECT_TRUE(ScaleImage(src.ref, dst.ref, filter));
            }
        }
    }
}

// Source and destination share one 64-byte buffer, so a write through either reference would show.
// The too-wide source claims a row of 262144 bytes over that buffer and must be turned away before
// its pixels are read. The short-rows source needs 4 * 4 = 16 bytes per row and declares 8.
TEST(ScaleImage, RefusesAndLeavesTheDestinationWhenTheImagesCannotBeScaled)
{
    struct Case
    {
        const char* what;
        ImageReference src;
        ImageReference dst;
        ImageFilter filter;
        const char* message;
    };
    static uint8_t pixels[64];
    const Case cases[] = {
        {"too wide",
         {5, 65536, 1, 65536 * 4, pixels},
         {5, 2, 2, 8, pixels},
         kImageFilterBilinear,
         "between 0 and 65535"},
        {"negative", {5, 2, -1, 8, pixels}, {5, 2, 2, 8, pixels}, kImageFilterNearest, "between 0 and 65535"},
        {"no pixels", {5, 2, 2, 8, nullptr}, {5, 2, 2, 8, pixels}, kImageFilterNearest, "has no pixels"},
        {"short rows", {5, 4, 2, 8, pixels}, {5, 2, 2, 8, pixels}, kImageFilterNearest, "rows shorter"},
        {"unknown format", {5, 2, 2, 8, pixels}, {0, 2, 2, 8, pixels}, kImageFilterNearest, "format the image scaler"},
        {"sizes differ", {5, 2, 2, 8, pixels}, {5, 3, 2, 12, pixels}, kImageFilterNone, "same size"},
        {"empty source", {5, 0, 0, 0, nullptr}, {5, 2, 2, 8, pixels}, kImageFilterNearest, "empty 0 x 0 source"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        memset(pixels, 0x77, sizeof(pixels));
        LogCapture capture;
        EXPECT_FALSE(ScaleImage(c.src, c.dst, c.filter));
        EXPECT_TRUE(capture.HasEntryContaining(c.message));
        for (uint8_t byte : pixels)
            ASSERT_EQ(byte, 0x77);
    }
}

// With no vertical weight and steps that land on whole pixels there is nothing to blend, so the
// output must equal the upper row byte for byte. A kernel that lost low bits while unpacking and
// repacking channels would fail here.
TEST(ImageScalingRows, IntegerKernelsReturnTheUpperRowWhenTheVerticalWeightIsZero)
{
    for (int32_t format : {5, 1000, 14, 4, 1001, 1, 63, 7, 3, 8, 2, 13, 62, 9})
    {
        SCOPED_TRACE(format);
        const int bpp = GetTextureFormatBytesPerPixel(format);
        const uint32_t width = 5;
        std::vector<uint8_t> top(width * bpp), bottom(width * bpp, 0xFF), out(width * bpp);
        for (size_t i = 0; i < top.size(); ++i)
            top[i] = static_cast<uint8_t>(i * 53 + 7);
        BlitterRowJob job;
        job.dst = out.data();
        job.src0 = top.data();
        job.src1 = bottom.data();
        job.count = width;
        job.srcWidth = width;
        // Positions are 16.16 fixed point: pixel i samples at i * 65536, with a fraction of 0. The
        // fifth pixel is the last of the source row and has no right neighbour.
        job.x = 0;
        job.xStep = 65536; // on the source pixels exactly
        job.yWeight = 0;
        const BlitterConverterEntry function = BilinearRowFunction(format);
        ASSERT_TRUE(function.IsValid());
        MakeBlitterRowConverter(function).Run(job);
        EXPECT_EQ(out, top);
    }
}

// One job serves the three layouts in turn, so a field that is not set again keeps its value from
// the layout before. The vertical weight is given in yWeightFloat, not in the integer yWeight.
TEST(ImageScalingRows, FloatKernelsBlendInFloatAndKeepNaNWhenGivenSpecialValues)
{
    // Float1: two rows of two pixels, sampled at the middle of all four.
    const float top[2] = {1.0f, 3.0f}, bottom[2] = {5.0f, 7.0f};
    float out[1] = {0.0f};
    BlitterRowJob job;
    job.src0 = reinterpret_cast<const uint8_t*>(top);
    job.src1 = reinterpret_cast<const uint8_t*>(bottom);
    job.dst = reinterpret_cast<uint8_t*>(out);
    job.count = 1;
    job.srcWidth = 2;
    // Half a pixel in 16.16, so the rows blend to (1 + 3) / 2 = 2 and (5 + 7) / 2 = 6, and their
    // mean is 4.
    job.x = 32768;
    job.xStep = 65536;
    job.yWeightFloat = 0.5f;
    FloatBilinearRowFunction(FloatBilinearLayout::Float1).scalar(job, nullptr);
    EXPECT_FLOAT_EQ(out[0], 4.0f);

    // Half4: NaN stays NaN, infinity stays infinite, the other channels blend and round to half.
    const uint16_t nan = 0x7E00, inf = 0x7C00;
    const uint16_t halfTop[4] = {nan, inf, FloatToHalf(1.0f), FloatToHalf(0.0f)};
    const uint16_t halfBottom[4] = {FloatToHalf(2.0f), inf, FloatToHalf(3.0f), FloatToHalf(1.0f)};
    uint16_t halfOut[4] = {};
    job.src0 = reinterpret_cast<const uint8_t*>(halfTop);
    job.src1 = reinterpret_cast<const uint8_t*>(halfBottom);
    job.dst = reinterpret_cast<uint8_t*>(halfOut);
    job.srcWidth = 1;
    job.x = 0;
    // The weight is the lower row's share: 1 + (3 - 1) * 0.25 = 1.5. Infinity in both rows must
    // stay infinite, which a blend written as top + (bottom - top) * weight would break, because
    // infinity minus infinity is NaN.
    job.yWeightFloat = 0.25f;
    FloatBilinearRowFunction(FloatBilinearLayout::Half4).scalar(job, nullptr);
    EXPECT_TRUE(std::isnan(HalfToFloat(halfOut[0])));
    EXPECT_TRUE(std::isinf(HalfToFloat(halfOut[1])));
    EXPECT_FLOAT_EQ(HalfToFloat(halfOut[2]), 1.5f);
    EXPECT_FLOAT_EQ(HalfToFloat(halfOut[3]), 0.25f);

    // Shared exponent: blending two packed pixels gives the packed mean.
    const float a[3] = {1.0f, 0.5f, 0.25f}, b[3] = {3.0f, 1.5f, 0.75f};
    // The channels share one exponent, so the packed words cannot be averaged as integers. The
    // inputs and their means 2, 1 and 0.5 are exact in this format, which keeps rounding out of
    // the comparison.
    const uint32_t packedTop = PackRGB9e5(a), packedBottom = PackRGB9e5(b);
    uint32_t packedOut = 0;
    job.src0 = reinterpret_cast<const uint8_t*>(&packedTop);
    job.src1 = reinterpret_cast<const uint8_t*>(&packedBottom);
    job.dst = reinterpret_cast<uint8_t*>(&packedOut);
    job.yWeightFloat = 0.5f;
    FloatBilinearRowFunction(FloatBilinearLayout::RGB9e5).scalar(job, nullptr);
    float rgb[3];
    UnpackRGB9e5(packedOut, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 2.0f);
    EXPECT_FLOAT_EQ(rgb[1], 1.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0.5f);
}

// A conversion is direct, with 0 intermediate bytes, or passes through an intermediate pixel of a
// stated size: 4 bytes from format 3 to 8, 16 bytes from 15 to 22.
TEST(BlitterConversion, ConvertsThroughTheHubInTwoStepsWhenNoDirectPathExists)
{
    struct Case
    {
        int32_t src, dst;
        bool twoStep;
        uint32_t intermediateBytes;
    };
    const Case cases[] = {{3, 8, true, 4},   {15, 22, true, 16}, {3, 17, true, 4},
                          {3, 5, false, 0},  {17, 20, false, 0}, {4, 5, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst);
        BlitterConversion conversion = BlitterGetConversion(c.src, c.dst);
        ASSERT_TRUE(conversion.IsValid());
        EXPECT_EQ(conversion.twoStep, c.twoStep);
        EXPECT_EQ(conversion.intermediateBytesPerPixel, c.intermediateBytes);
        TestImage src(c.src, 3, 1), dst(c.dst, 3, 1);
        src.SetRGBA(0, 0, 10, 20, 30, 255);
        src.SetRGBA(1, 0, 255, 0, 128, 255);
        src.SetRGBA(2, 0, 0, 0, 0, 255);
        BlitterRowJob job;
        job.src0 = src.ref.data;
        job.dst = dst.ref.data;
        job.count = 3;
        job.srcBytesPerPixel = static_cast<uint8_t>(GetTextureFormatBytesPerPixel(c.src));
        job.dstBytesPerPixel = static_cast<uint8_t>(GetTextureFormatBytesPerPixel(c.dst));
        BlitterConvertRow(conversion, job);
        for (int x = 0; x < 3; ++x)
        {
            // Channels the formats both hold survive (15 and 18 hold red only).
            const int channels = c.src == 15 ? 1 : 3;
            const std::vector<uint8_t> expected = src.RGBA(x, 0), actual = dst.RGBA(x, 0);
            for (int ch = 0; ch < channels; ++ch)
                EXPECT_NEAR(actual[ch], expected[ch], 1) << "pixel " << x << " channel " << ch;
        }
    }
}

// The first call reports the missing path through IsValid. No result of BlitterRemap is examined,
// so the log entry, which names both formats, is what the test checks after it.
TEST(BlitterConversion, LogsAndRefusesWhenAFormatHasNoConversionPath)
{
    LogCapture capture;
    EXPECT_FALSE(BlitterGetConversion(3, 0).IsValid());
    uint8_t pixel[4] = {};
    BlitterRemap(ImageReference{3, 1, 1, 3, pixel}, ImageReference{0, 1, 1, 4, pixel});
    EXPECT_TRUE(capture.HasEntryContaining("Remapping between formats 3 -> 0 is not supported"));
}

// A 3-byte pixel does not divide a power-of-two block: a 16-byte read from a 4-pixel RGB24 row of
// 12 bytes would run 4 bytes past its end. Lengths from 1 to 20 put the row end at many different
// offsets within a block.
TEST(BlitterRowJob, WideVariantsStopShortOfTheRowEndWhenRunInBlocks)
{
    // RGB24 -> ARGB32 and back through the wide variants, for every row length up to 20 pixels, in
    // exact-size allocations; the results must equal the scalar conversion's.
    for (uint32_t count = 1; count <= 20; ++count)
    {
        SCOPED_TRACE(count);
        std::unique_ptr<uint8_t[]> rgb(new uint8_t[count * 3]), argb(new uint8_t[count * 4]),
            back(new uint8_t[count * 3]);
        for (uint32_t i = 0; i < count * 3; ++i)
            rgb[i] = static_cast<uint8_t>(i * 11 + 1);
        const BlitterConverterEntry toARGB = *BlitterGetConverterEntry(kTexFormatRGB24, kTexFormatARGB32);
        const BlitterConverterEntry toRGB = *BlitterGetConverterEntry(kTexFormatARGB32, kTexFormatRGB24);
        // Without a wide variant the loop would exercise the scalar path alone and could still
        // pass, so its presence is required first.
        ASSERT_NE(toARGB.vector, nullptr);
        ASSERT_NE(toRGB.vector, nullptr);
        BlitterRowJob job;
        job.src0 = rgb.get();
        job.dst = argb.get();
        job.count = count;
        job.srcBytesPerPixel = 3;
        job.dstBytesPerPixel = 4;
        MakeBlitterRowConverter(toARGB).Run(job);
        for (uint32_t i = 0; i < count; ++i)
        {
            // ARGB32 stores alpha first, and RGB24 has none, so it must be filled with 255. Green,
            // at offset 2, is covered by the round trip below.
            EXPECT_EQ(argb[i * 4], 255);
            EXPECT_EQ(argb[i * 4 + 1], rgb[i * 3]);
            EXPECT_EQ(argb[i * 4 + 3], rgb[i * 3 + 2]);
        }
        // The first conversion's output becomes the second one's input; the pixel sizes swap with
        // the pointers, while count carries over.
        job.src0 = argb.get();
        job.dst = back.get();
        job.srcBytesPerPixel = 4;
        job.dstBytesPerPixel = 3;
        MakeBlitterRowConverter(toRGB).Run(job);
        EXPECT_EQ(memcmp(back.get(), rgb.get(), count * 3), 0);
    }
}
