/*
 * Runs the blit functions on small hand-filled images and compares the resulting bytes with
 * worked-out values. Pixels owns a buffer and hands out an ImageReference to it, which is what the
 * functions take. Where something must stay unwritten, the destination is prefilled with a marker
 * value and checked for it afterwards. The tests share no state, and those that expect an error
 * open a LogCapture before the call that logs it.
 */
#include "Runtime/Graphics/Image/BlitOperations.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace BlitOperationsTestsDetail
{
// Packed pixels of one format in a vector of exactly their size.
struct Pixels
{
    std::vector<uint8_t> bytes;
    // Points into bytes, so it goes stale when the vector gets another buffer. Tests that assign a
    // new list to bytes set ref.data again.
    ImageReference ref;
    // Rows are packed: the pitch is width times bytesPerPixel, with no padding.
    Pixels(int32_t format, int32_t width, int32_t height, int bytesPerPixel, uint8_t fill = 0)
        : bytes(static_cast<size_t>(width) * height * bytesPerPixel, fill)
    {
        ref = ImageReference{format, width, height, width * bytesPerPixel, bytes.data()};
    }
    // The pixel size is not stored, so the caller passes the one used at construction. At(3, 3, 4)
    // in a 4-wide image is byte (3 * 4 + 3) * 4 = 60.
    uint8_t* At(int x, int y, int bytesPerPixel) { return bytes.data() + (y * ref.width + x) * bytesPerPixel; }
};

std::vector<float> Floats(const Pixels& p)
{
    // The byte count must be a multiple of 4, since the copy below takes all of p.bytes and would
    // overrun a rounded-down vector.
    std::vector<float> out(p.bytes.size() / 4);
    memcpy(out.data(), p.bytes.data(), p.bytes.size());
    return out;
}

TEST(BlitterBlit, CopiesOrScalesByModeWhenSizesDiffer)
{
    // A 4 x 4 RGBA32 source with distinct pixels into an 8 x 8 destination of 0xEE.
    Pixels src(kTexFormatRGBA32, 4, 4, 4);
    // The bytes run from 16 to 79, so neither a copied nor a blended one can equal the 0xEE
    // marker.
    for (size_t i = 0; i < src.bytes.size(); ++i)
        src.bytes[i] = static_cast<uint8_t>(16 + i);
    Pixels copied(kTexFormatRGBA32, 8, 8, 4, 0xEE);
    BlitterBlit(src.ref, copied.ref, kBlitModeCopy);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // Copy mode does not stretch: the source lands in the first four columns of the first
            // four rows and the rest keeps its marker.
            const uint8_t* out = copied.At(x, y, 4);
            if (x < 4 && y < 4)
                EXPECT_EQ(memcmp(out, src.At(x, y, 4), 4), 0);
            else
                EXPECT_EQ(out[0], 0xEE);
        }
    }
    Pixels scaled(kTexFormatRGBA32, 8, 8, 4, 0xEE);
    BlitterBlit(src.ref, scaled.ref, kBlitModeBilinear);
    // Enlarging puts the first pixel on the source's first and the last just before the source's
    // last (the step is rounded down; each of the two blends truncates), and leaves nothing unwritten.
    EXPECT_EQ(memcmp(scaled.At(0, 0, 4), src.At(0, 0, 4), 4), 0);
    // Going from 4 to 8 pixels, a step of 3/7 in 16.16 rounds down to 28086. Seven steps reach
    // 196602, which is 6 short of 3.0, so the last pixel is not exactly the source's.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(scaled.At(7, 7, 4)[c], src.At(3, 3, 4)[c], 2) << "channel " << c;
    for (uint8_t b : scaled.bytes)
        EXPECT_NE(b, 0xEE);

    // Equal sizes in modes 1 and 2 are a row copy, whatever the destination pitch.
    for (int32_t mode : {kBlitModePoint, kBlitModeBilinear})
    {
        SCOPED_TRACE(mode);
        // Four rows of 24 bytes, each with 16 bytes of pixels and 8 of padding.
        std::vector<uint8_t> wide(4 * 6 * 4, 0x11);
        BlitterBlit(src.ref, ImageReference{kTexFormatRGBA32, 4, 4, 24, wide.data()}, mode);
        for (int y = 0; y < 4; ++y)
        {
            EXPECT_EQ(memcmp(&wide[y * 24], src.At(0, y, 4), 16), 0);
            // The first padding byte of the row. Copying by destination pitch instead of pixel
            // width would overwrite it.
            EXPECT_EQ(wide[y * 24 + 16], 0x11);
        }
    }
}

TEST(BlitterScaleBilinear, SamplesTheMappedSourcePositionsWhenScalingFloatRows)
{
    struct Steps
    {
        uint32_t src, dst, start, step;
    };
    // Positions are 16.16 fixed point. Shrinking 4 to 2 steps by 2.0 from 0.5, the middle of each
    // source pair. Enlarging 2 to 4 starts at 0 and steps by 1/3 rounded down, which ends on the
    // last source pixel without passing it.
    const Steps steps[] = {{4, 2, 0x8000u, 0x20000u}, {2, 4, 0u, 0x5555u}, {4, 1, 0x18000u, 0x40000u},
                           {3, 3, 0u, 0x10000u}, {5, 1, 0x20000u, 0x50000u}};
    for (const Steps& c : steps)
    {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst);
        uint32_t start = 0, step = 0;
        BlitterBilinearSteps(c.src, c.dst, start, step);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(step, c.step);
    }
    struct Case
    {
        std::vector<float> source;
        std::vector<float> expected;
    };
    // In the second case the source rises from 0 to 1 over one pixel, so each result equals its
    // own sample position: 0, 0x5555, 0xAAAA and 0xFFFF over 65536.
    const Case cases[] = {
        {{0.0f, 1.0f, 2.0f, 3.0f}, {0.5f, 2.5f}},
        {{0.0f, 1.0f}, {0.0f, 0x5555 / 65536.0f, 0xAAAA / 65536.0f, 0xFFFF / 65536.0f}},
        {{0.0f, 1.0f, 2.0f, 3.0f}, {1.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source.size() << " -> " << c.expected.size());
        Pixels src(kTexFormatRFloat, static_cast<int32_t>(c.source.size()), 1, 4);
        memcpy(src.bytes.data(), c.source.data(), src.bytes.size());
        Pixels dst(kTexFormatRFloat, static_cast<int32_t>(c.expected.size()), 1, 4);
        BlitterBlit(src.ref, dst.ref, kBlitModePoint); // float images scale bilinearly in mode 1 too
        // Exact comparison works because the expected values are fractions of 65536, which a float
        // holds without rounding.
        EXPECT_EQ(Floats(dst), c.expected);
    }
}

TEST(BlitterScaleBilinear, LogsAndLeavesTheDestinationWhenFloatFormatsDiffer)
{
    LogCapture capture;
    Pixels src(kTexFormatRFloat, 4, 4, 4);
    Pixels dst(kTexFormatRGBAFloat, 2, 2, 16, 0x5A);
    BlitterBlit(src.ref, dst.ref, kBlitModeBilinear);
    EXPECT_TRUE(capture.HasEntryContaining("Bilinear floating-point blitter is not supported for different pixel formats"));
    for (uint8_t b : dst.bytes)
        EXPECT_EQ(b, 0x5A);

    // 18 to 5 scales in format 18 first, then converts: the blend of 0 and 1 at 0.5 is 0.5 -> 128.
    Pixels ramp(kTexFormatRFloat, 2, 1, 4);
    const float values[2] = {0.0f, 1.0f};
    memcpy(ramp.bytes.data(), values, 8);
    Pixels argb(kTexFormatARGB32, 3, 1, 4);
    BlitterBlit(ramp.ref, argb.ref, kBlitModeBilinear);
    // Two pixels to three step by 0x8000, giving red 0, 0.5 and 1. Bytes are in A, R, G, B order,
    // and the channels a red-only source lacks come out as 255.
    EXPECT_EQ(argb.bytes, std::vector<uint8_t>({255, 0, 255, 255, 255, 128, 255, 255, 255, 255, 255, 255}));
}

TEST(BlitterBlit, ReadsTheSourceBottomUpWhenFlipped)
{
    Pixels src(kTexFormatAlpha8, 1, 3, 1);
    src.bytes = {'a', 'b', 'c'};
    // Assigning the list may have moved the buffer, so the view is pointed at it again.
    src.ref.data = src.bytes.data();
    Pixels dst(kTexFormatAlpha8, 1, 3, 1);
    BlitterBlitFlipped(src.ref, dst.ref, kBlitModeCopy);
    EXPECT_EQ(dst.bytes, std::vector<uint8_t>({'c', 'b', 'a'}));
    Pixels at(kTexFormatAlpha8, 2, 3, 1, '.');
    BlitterBlitAtFlipped(src.ref, at.ref, 1, 1);
    // Read bottom-up the source is c, b, a. Placed at row 1 of 3, only two rows fit, so the clip
    // drops a, the last in flipped order and not the last in memory.
    EXPECT_EQ(at.bytes, std::vector<uint8_t>({'.', '.', '.', 'c', '.', 'b'}));
}

TEST(BlitterBlitAt, ClipsTheSourceToTheDestinationWhenPlacedAtAnOffset)
{
    // A 4 x 1 source of 1, 2, 3, 4 into a 4 x 2 destination of 0.
    Pixels src(kTexFormatAlpha8, 4, 1, 1);
    src.bytes = {1, 2, 3, 4};
    src.ref.data = src.bytes.data();
    struct Case
    {
        int32_t x, y;
        std::vector<uint8_t> expected;
    };
    // An offset of -2 skips the first two source pixels, and (1, 1) loses the 4 past the right
    // edge. The last three cases touch an edge exactly with no overlap, where an off-by-one clip
    // would write a pixel.
    const Case cases[] = {
        {-2, 0, {3, 4, 0, 0, 0, 0, 0, 0}},
        {1, 1, {0, 0, 0, 0, 0, 1, 2, 3}},
        {4, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0, 2, {0, 0, 0, 0, 0, 0, 0, 0}},
        {-4, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Pixels dst(kTexFormatAlpha8, 4, 2, 1);
        BlitterBlitAt(src.ref, dst.ref, c.x, c.y);
        EXPECT_EQ(dst.bytes, c.expected);
    }
    // Converted on the way: format 3 into format 5 at (1, 0).
    const uint8_t rgb[3] = {10, 20, 30};
    std::vector<uint8_t> argb(2 * 4, 0);
    BlitterBlitAt(ImageReference{kTexFormatRGB24, 1, 1, 3, const_cast<uint8_t*>(rgb)},
                  ImageReference{kTexFormatARGB32, 2, 1, 8, argb.data()}, 1, 0);
    // The source has no alpha, so 255 is written in front of its three colour bytes, and the pixel
    // left of the offset stays 0.
    EXPECT_EQ(argb, std::vector<uint8_t>({0, 0, 0, 0, 255, 10, 20, 30}));

    BlitterRect a{0, 0, 4, 2};
    // The result replaces the first argument. Columns 0 to 4 meet 3 to 8 and rows 0 to 2 meet -1
    // to 4, leaving x 3, y 0, width 1, height 2.
    BlitterIntersectRect(a, BlitterRect{3, -1, 5, 5});
    EXPECT_EQ(std::vector<int32_t>({a.x, a.y, a.width, a.height}), std::vector<int32_t>({3, 0, 1, 2}));
    // Starts from the already reduced rectangle. Without overlap both sizes must become 0, not
    // negative.
    BlitterIntersectRect(a, BlitterRect{10, 10, 1, 1});
    EXPECT_EQ(a.width, 0);
    EXPECT_EQ(a.height, 0);
}

TEST(BlitterFlipVertical, MirrorsRowsWhenTheImageHasTwoOrMore)
{
    struct Case
    {
        int32_t format, width, height, bytesPerPixel;
    };
    // Covers a single row, which must stay as it is, odd heights, whose middle row stays in place,
    // and pixel sizes from 1 to 12 bytes.
    const Case cases[] = {{kTexFormatAlpha8, 3, 1, 1}, {kTexFormatRGB24, 2, 3, 3},   {kTexFormatRGB565, 1, 4, 2},
                          {kTexFormatRGBAHalf, 2, 3, 8}, {kTexFormatRGBFloat, 1, 2, 12}, {kTexFormatARGB32, 3, 5, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Pixels image(c.format, c.width, c.height, c.bytesPerPixel);
        // The largest image has 60 bytes, so every byte value is distinct and a misplaced row
        // cannot match by chance.
        for (size_t i = 0; i < image.bytes.size(); ++i)
            image.bytes[i] = static_cast<uint8_t>(i);
        // The flip works in place, so the original has to be kept for the comparison.
        const std::vector<uint8_t> before = image.bytes;
        BlitterFlipVertical(image.ref);
        const size_t row = static_cast<size_t>(c.width) * c.bytesPerPixel;
        for (int32_t y = 0; y < c.height; ++y)
            EXPECT_EQ(memcmp(&image.bytes[y * row], &before[(c.height - 1 - y) * row], row), 0) << "row " << y;
    }
}

TEST(BlitterClear, WritesOnlyTheMaskedChannelsWhenClearing)
{
    const uint32_t red = 0x000000FFu;          // R 255, G 0, B 0, A 0
    const uint32_t colour = 0x40302010u;       // R 0x10, G 0x20, B 0x30, A 0x40
    struct Case
    {
        int32_t format;
        int bytesPerPixel;
        uint32_t colour, mask;
        std::vector<uint8_t> expected; // the first pixel; the image starts as 0xAA bytes
    };
    // For 565, red 255 narrows to 31 and 31 << 11 is 0xF800, stored low byte first. A mask that
    // selects only channels the format lacks leaves the pixel alone. R16 takes the byte as its
    // high half, so 255 gives 0xFF00.
    const Case cases[] = {
        {kTexFormatRGB565, 2, red, kBlitClearColor, {0x00, 0xF8}},
        {kTexFormatRGB565, 2, red, kBlitClearAlpha, {0xAA, 0xAA}},
        {kTexFormatARGB32, 4, colour, kBlitClearAlpha, {0x40, 0xAA, 0xAA, 0xAA}},
        {kTexFormatARGB32, 4, colour, kBlitClearAll, {0x40, 0x10, 0x20, 0x30}},
        {kTexFormatAlpha8, 1, colour, kBlitClearColor, {0xAA}},
        {kTexFormatAlpha8, 1, colour, kBlitClearAlpha, {0x40}},
        {kTexFormatR16, 2, red, kBlitClearColor, {0x00, 0xFF}},
        {kTexFormatRGB24, 3, colour, kBlitClearAll, {0x10, 0x20, 0x30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mask " << c.mask);
        Pixels image(c.format, 3, 2, c.bytesPerPixel, 0xAA);
        BlitterClear(image.ref, c.colour, c.mask);
        for (size_t i = 0; i < image.bytes.size(); i += c.bytesPerPixel)
            EXPECT_EQ(std::vector<uint8_t>(image.bytes.begin() + i, image.bytes.begin() + i + c.bytesPerPixel),
                      c.expected);
    }
    for (int32_t format : {kTexFormatRGB9e5Float, kTexFormatRGBAFloat, kTexFormatRHalf})
    {
        SCOPED_TRACE(format);
        LogCapture capture;
        // Sixteen bytes per pixel is enough for each of the three formats, so one buffer shape
        // serves them all.
        Pixels image(format, 2, 2, 16, 0xAA);
        BlitterClear(image.ref, colour, kBlitClearAll);
        EXPECT_TRUE(capture.HasEntryContaining("Clearing float images not supported in player"));
        for (uint8_t b : image.bytes)
            EXPECT_EQ(b, 0xAA);
    }
}

TEST(BlitterBlit, DoesNothingWhenAnImageIsEmpty)
{
    Pixels src(kTexFormatARGB32, 2, 2, 4, 0x11);
    Pixels dst(kTexFormatARGB32, 2, 2, 4, 0x22);
    // Three ways to be empty: no width, no height, or no pixels despite valid sizes.
    const ImageReference empties[] = {{kTexFormatARGB32, 0, 2, 8, src.bytes.data()},
                                      {kTexFormatARGB32, 2, 0, 8, src.bytes.data()},
                                      {kTexFormatARGB32, 2, 2, 8, nullptr}};
    for (const ImageReference& empty : empties)
    {
        BlitterBlit(empty, dst.ref, kBlitModeBilinear);
        BlitterBlitAt(empty, dst.ref, 0, 0);
        // The empty image now takes the destination's place with null pixels, so any write would
        // crash the test.
        BlitterBlit(src.ref, ImageReference{empty.format, empty.width, empty.height, 8, nullptr}, kBlitModeCopy);
        BlitterClear(ImageReference{empty.format, empty.width, empty.height, 8, nullptr}, 0, kBlitClearAll);
    }
    for (uint8_t b : dst.bytes)
        EXPECT_EQ(b, 0x22);
}

} // namespace BlitOperationsTestsDetail
