// CPU image operations on references: clipping, flipping, clearing with channel masks, blits at an
// offset, the internal blitter layouts, nearest and bilinear scaling against a double-precision model
// of the blitter's sampling, the separable resampling with its working formats, and the owning image's
// buffer reuse.
#include "Runtime/Graphics/Image.h"

#include "Runtime/Graphics/Image/ResizeImageSeparable.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ImageOperationsTestsCpp
{
// Tightly packed pixels of one format.
struct Pixels
{
    // ref points into bytes, so bytes must not be resized after construction. A Pixels may be
    // moved, since a moved vector hands over its buffer, but a copy's ref would still address the
    // original's pixels.
    std::vector<uint8_t> bytes;
    ImageReference ref;
    Pixels(int32_t format, int32_t width, int32_t height, uint8_t fill = 0)
    {
        const int32_t bpp = GetTextureFormatBytesPerPixel(format);
        bytes.assign(static_cast<size_t>(width) * height * bpp, fill);
        ref = MakeImageReference(width, height, width * bpp, format, bytes.data());
    }
    // Steps by the packed width instead of ref.rowPitch, which works because the constructor
    // leaves no row padding. In an 8 x 8 RGBA32 image, At(6, 6) is (6 * 8 + 6) * 4 = 216 bytes in.
    uint8_t* At(int32_t x, int32_t y)
    {
        return bytes.data() + (static_cast<size_t>(y) * ref.width + x) * GetTextureFormatBytesPerPixel(ref.format);
    }
};

// A single-channel 8-bit image whose value at (x, y) is f(x, y).
template <class F> Pixels Alpha8(int32_t width, int32_t height, F f)
{
    Pixels p(kTexFormatAlpha8, width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *p.At(x, y) = static_cast<uint8_t>(f(x, y));
    return p;
}

// Where the blitter samples destination pixel i of an axis, in its 16.16 steps: under each pixel's
// centre when reducing, the ends (the last one just short, the step rounded down) when enlarging.
double SamplePosition(int32_t i, int32_t src, int32_t dst)
{
    // Enlarging 4 to 8 gives step 196608 / 7 = 28086, so pixel 7 lands at 2.9999. Reducing 4 to 3
    // gives step 87381 and start 10922, so the positions are about 0.167, 1.5 and 2.833. src must
    // stay below 65536 or the 32-bit product wraps.
    const uint32_t step = dst < src ? src * 65536u / dst : (src * 65536u - 65536u) / (dst > 1 ? dst - 1 : 1);
    const uint32_t start = dst < src ? step / 2 - 32768u : 0u;
    return (start + static_cast<double>(step) * i) / 65536.0;
}

// Blends along x in two neighbouring rows, then along y, without rounding, as the reference for
// the blitter's integer result. In the scaling test's source, position (0.167, 0.167) blends 20
// and 80 to 30, 27 and 87 to 37, and those two to about 31.2.
double BilinearModel(Pixels& src, double px, double py)
{
    const int32_t w = src.ref.width, h = src.ref.height;
    const int32_t x0 = std::clamp(static_cast<int32_t>(std::floor(px)), 0, w - 1);
    const int32_t y0 = std::clamp(static_cast<int32_t>(std::floor(py)), 0, h - 1);
    const int32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double tx = px - std::floor(px), ty = py - std::floor(py);
    const double top = *src.At(x0, y0) * (1 - tx) + *src.At(x1, y0) * tx;
    const double bottom = *src.At(x0, y1) * (1 - tx) + *src.At(x1, y1) * tx;
    return top * (1 - ty) + bottom * ty;
}

TEST(ImageReference, OnlyAddressableFormatsKeepTheirPixels)
{
    uint8_t byte = 0;
    struct Case
    {
        int32_t width, height, format;
        bool valid;
    };
    const Case cases[] = {{4, 4, kTexFormatRGBA32, true},    {4, 4, kTexFormatABGR32, true},
                          {4, 4, kTexFormatARGB1555, true},  {4, 4, kTexFormatL8, false},
                          {4, 4, kTexFormatDXT5, false},     {4, 4, kTexFormatNone, false},
                          {0, 4, kTexFormatRGBA32, false},   {4, -1, kTexFormatRGBA32, false},
                          {4, 4, kTexFormatYUY2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        EXPECT_EQ(IsValidImageFormat(c.width, c.height, c.format), c.valid);
        // Refusal shows in the null data pointer: the width, even 0 or -1, and the row pitch are
        // expected back as passed in.
        const ImageReference ref = MakeImageReference(c.width, c.height, 16, c.format, &byte);
        EXPECT_EQ(ref.data != nullptr, c.valid);
        EXPECT_EQ(ref.width, c.width);
        EXPECT_EQ(ref.rowPitch, 16);
    }
}

TEST(ImageReference, ClipMovesTheOriginInAndClipsTheFarEdges)
{
    Pixels image(kTexFormatRGBA32, 8, 8);
    struct Case
    {
        int32_t x, y, width, height;
        int32_t expectX, expectY, expectWidth, expectHeight;
    };
    // The requested size is cut at the far edge after the origin has moved in: from row 2 of 8, a
    // height of 100 leaves 6. A negative size becomes 0.
    const Case cases[] = {
        {-5, 2, 10, 100, 0, 2, 8, 6}, // a negative offset does not shrink the size
        {6, 6, 5, 5, 6, 6, 2, 2},
        {0, 0, 8, 8, 0, 0, 8, 8},
        {9, 0, 3, 3, 8, 0, 0, 3},     // beyond the right edge: nothing left
        {2, 3, -4, 2, 2, 3, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.width << " x " << c.height);
        const ImageReference clipped = ClipImage(image.ref, c.x, c.y, c.width, c.height);
        EXPECT_EQ(clipped.width, c.expectWidth);
        EXPECT_EQ(clipped.height, c.expectHeight);
        EXPECT_EQ(clipped.rowPitch, image.ref.rowPitch);
        // The clipped view points into the same pixels and keeps the parent's row pitch, so
        // stepping down its rows still works. Once a side is 0 the pointer must be null, and
        // expectX and expectY are not compared.
        if (c.expectWidth > 0 && c.expectHeight > 0)
            EXPECT_EQ(clipped.data, image.At(c.expectX, c.expectY));
        else
            EXPECT_EQ(clipped.data, nullptr);
    }
    const ImageReference empty = ClipImage(ImageReference{kTexFormatRGBA32, 4, 4, 16, nullptr}, 0, 0, 2, 2);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.format, kTexFormatRGBA32);
}

TEST(ImageReference, FlipThroughANegativeRowPitchMirrorsTheRowsBeneath)
{
    Pixels image = Alpha8(2, 3, [](int32_t x, int32_t y) { return 10 * y + x; });
    // A bottom-up view: its row 0 is the image's last row.
    const ImageReference bottomUp = MakeImageReference(2, 3, -2, kTexFormatAlpha8, image.At(0, 2));
    // Row y of the view starts 2 * y bytes before the image's last row, so swapping its rows 0 and
    // 2 exchanges bytes 4-5 with bytes 0-1. The middle row stays in place.
    FlipImageY(bottomUp);
    EXPECT_EQ(image.bytes, (std::vector<uint8_t>{20, 21, 10, 11, 0, 1}));
    FlipImageY(image.ref);
    EXPECT_EQ(image.bytes, (std::vector<uint8_t>{0, 1, 10, 11, 20, 21}));
}

TEST(ImageReference, ClearWritesOnlyTheMaskedChannels)
{
    struct Case
    {
        uint32_t mask;
        std::vector<uint8_t> pixel;
    };
    // Bit 0 selects the three colour channels and bit 1 alpha. The fill value 9 is none of the
    // clear colour's channel values, so a channel left alone can be told from a written one.
    const Case cases[] = {{1, {10, 20, 30, 9}}, {2, {9, 9, 9, 40}}, {3, {10, 20, 30, 40}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        Pixels image(kTexFormatRGBA32, 2, 2, 9);
        ClearImage(image.ref, ColorRGBA32(10, 20, 30, 40), c.mask);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(std::vector<uint8_t>(image.bytes.begin() + 4 * i, image.bytes.begin() + 4 * i + 4), c.pixel);
    }
}

TEST(ImageReference, ABlitAtANegativeOffsetIsClippedToBothImages)
{
    Pixels source = Alpha8(4, 4, [](int32_t x, int32_t y) { return 1 + x + 4 * y; });
    Pixels target(kTexFormatAlpha8, 4, 8, 0xEE);
    // At x = -2 the source's first two columns fall outside, and columns 2 and 3 land in 0 and 1;
    // rows 0 to 3 land in 3 to 6. Target (0, 3) thus receives source (2, 0), which is 3.
    BlitImageAt(target.ref, -2, 3, source.ref);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const bool covered = x < 2 && y >= 3 && y < 7;
            EXPECT_EQ(*target.At(x, y), covered ? *source.At(x + 2, y - 3) : 0xEE);
        }
    Pixels flipped(kTexFormatAlpha8, 4, 4);
    BlitImageAtFlipped(flipped.ref, 0, 0, source.ref);
    EXPECT_EQ(*flipped.At(1, 0), *source.At(1, 3)) << "the source's bottom row comes first";
}

TEST(ImageReference, InternalLayoutsRoundTripThroughTheBlitter)
{
    Pixels rgba(kTexFormatRGBA32, 3, 1);
    const uint8_t pixels[] = {255, 0, 0, 255, 16, 128, 248, 128, 8, 64, 200, 127};
    memcpy(rgba.bytes.data(), pixels, sizeof(pixels));

    // ABGR32 stores the bytes in reverse order. The first pixel, 255 0 0 255, reads the same both
    // ways, so the other two are the ones that prove the swap.
    Pixels abgr(kTexFormatABGR32, 3, 1);
    BlitImage(abgr.ref, rgba.ref, ImageBlitMode::Copy);
    EXPECT_EQ(abgr.bytes, (std::vector<uint8_t>{255, 0, 0, 255, 128, 248, 128, 16, 127, 200, 64, 8}));
    Pixels back(kTexFormatRGBA32, 3, 1);
    BlitImage(back.ref, abgr.ref, ImageBlitMode::Copy);
    EXPECT_EQ(back.bytes, rgba.bytes);

    Pixels packed(kTexFormatARGB1555, 3, 1);
    BlitImage(packed.ref, rgba.ref, ImageBlitMode::Copy);
    std::vector<uint16_t> words(3);
    memcpy(words.data(), packed.bytes.data(), 6);
    // Top five bits of each colour channel; bit 15 is alpha's top bit (128 sets it, 127 does not).
    EXPECT_EQ(words, (std::vector<uint16_t>{0xFC00, static_cast<uint16_t>(0x8000 | (2 << 10) | (16 << 5) | 31),
                                            static_cast<uint16_t>((1 << 10) | (8 << 5) | 25)}));
    // This trip loses precision: green 128 is stored as 16 and returns as 128 + 4 = 132, blue 200
    // is stored as 25 and returns as 200 + 6 = 206.
    BlitImage(back.ref, packed.ref, ImageBlitMode::Copy);
    // Five bits widen as (x << 3) | (x >> 2); alpha is all or nothing.
    EXPECT_EQ(back.bytes, (std::vector<uint8_t>{255, 0, 0, 255, 16, 132, 255, 255, 8, 66, 206, 0}));
}

TEST(ImageBlit, NearestAndBilinearScalingFollowTheSamplingModel)
{
    // At (3, 3) the formula gives 20 + 180 + 63 = 263, which Alpha8 stores as 7. The model reads
    // the stored bytes, so both sides of the comparison see the same value.
    Pixels source = Alpha8(4, 4, [](int32_t x, int32_t y) { return 20 + 60 * x + 7 * y * y; });
    for (const int32_t size : {8, 3})
    {
        Pixels bilinear(kTexFormatAlpha8, size, size);
        BlitImage(bilinear.ref, source.ref, ImageBlitMode::Bilinear);
        Pixels nearest(kTexFormatAlpha8, size, size);
        BlitImage(nearest.ref, source.ref, ImageBlitMode::Nearest);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                SCOPED_TRACE(testing::Message() << size << ": " << x << ", " << y);
                // Each truncation loses less than 1, so the blitter may fall up to 2 below the
                // model but not above it; subtracting 1 and allowing 1 either way expresses that
                // range. A model value of 31.2 accepts 30 and 31.
                const double px = SamplePosition(x, 4, size), py = SamplePosition(y, 4, size);
                // Each of the blitter's two blends truncates.
                EXPECT_NEAR(*bilinear.At(x, y), BilinearModel(source, px, py) - 1.0, 1.0);
                // Nearest takes one of the source pixels around the sample position.
                const uint8_t got = *nearest.At(x, y);
                // Up to four source pixels are accepted, so the test does not fix which way the
                // blitter rounds: a position near 1.5 may give column 1 or 2.
                bool found = false;
                for (const int32_t sy : {static_cast<int32_t>(std::floor(py)), static_cast<int32_t>(std::ceil(py))})
                    for (const int32_t sx : {static_cast<int32_t>(std::floor(px)), static_cast<int32_t>(std::ceil(px))})
                        found |= *source.At(std::clamp(sx, 0, 3), std::clamp(sy, 0, 3)) == got;
                EXPECT_TRUE(found) << static_cast<int>(got);
            }
    }
}

TEST(ImageBlit, ResampleKeepsConstantsAndLinearGradients)
{
    Pixels flat = Alpha8(16, 16, [](int32_t, int32_t) { return 77; });
    Pixels gradient = Alpha8(16, 16, [](int32_t x, int32_t) { return 8 + 15 * x; });
    for (const int32_t size : {32, 8, 5})
    {
        SCOPED_TRACE(size);
        Pixels flatOut(kTexFormatAlpha8, size, size);
        BlitImage(flatOut.ref, flat.ref, ImageBlitMode::Resample);
        for (uint8_t v : flatOut.bytes)
            ASSERT_EQ(v, 77) << "normalised weights keep a constant exactly";

        Pixels out(kTexFormatAlpha8, size, size);
        BlitImage(out.ref, gradient.ref, ImageBlitMode::Resample);
        for (int32_t x = 0; x < size; ++x)
        {
            // Away from the clamped edges the cubic kernels reproduce a straight line.
            const double centre = (x + 0.5) * 16.0 / size - 0.5;
            // The margin grows with the reduction. At size 8 the limits are 6 and 9, which leaves
            // x = 3 and 4 with centres 6.5 and 8.5. At size 5 they cross, at 8.4 and 6.6, so that
            // size relies on the comparison of neighbours below.
            if (centre < 2.0 * 16 / size + 2 || centre > 13 - 2.0 * 16 / size)
                continue;
            EXPECT_NEAR(*out.At(x, size / 2), 8 + 15 * centre, 1.0) << x;
        }
        for (int32_t x = 1; x < size; ++x)
            EXPECT_GE(*out.At(x, 0), *out.At(x - 1, 0)) << "no ringing on a ramp";
    }
}

TEST(ImageBlit, ResampleGoesThroughAWorkingFormatOrLeavesTheDestination)
{
    struct Case
    {
        int32_t source, destination, working;
    };
    // The pairs are ordered: RGBA32 to RGB24 works in RGBA32, the reverse in RGB24. kTexFormatNone
    // stands for no working format, and the RHalf blit below then has to leave its target alone.
    const Case cases[] = {
        {kTexFormatRGBA4444, kTexFormatRGBA32, kTexFormatRGBA32},
        {kTexFormatRGBA32, kTexFormatRGBA4444, kTexFormatRGBA32},
        {kTexFormatRGB565, kTexFormatARGB4444, kTexFormatARGB32},
        {kTexFormatRGB565, kTexFormatRGB565, kTexFormatRGB24},
        {kTexFormatRHalf, kTexFormatRHalf, kTexFormatNone},
        {kTexFormatRGBA32, kTexFormatRGB24, kTexFormatRGBA32},
        {kTexFormatRGB24, kTexFormatRGBA32, kTexFormatRGB24},
        {kTexFormatARGB4444, kTexFormatRGB24, kTexFormatARGB32}, // the source's alpha keeps RGB24 out
        {kTexFormatRGBAHalf, kTexFormatRGBAFloat, kTexFormatRGBAFloat},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseResampleWorkingFormat(c.source, c.destination), c.working) << c.source << " -> " << c.destination;

    Pixels halfSource(kTexFormatRHalf, 4, 4);
    for (size_t i = 0; i < 16; ++i)
    {
        const uint16_t h = FloatToHalf(0.5f);
        memcpy(halfSource.bytes.data() + 2 * i, &h, 2);
    }
    Pixels halfTarget(kTexFormatRHalf, 8, 8, 0x5A);
    BlitImage(halfTarget.ref, halfSource.ref, ImageBlitMode::Resample);
    for (uint8_t b : halfTarget.bytes)
        ASSERT_EQ(b, 0x5A);

    Pixels packed(kTexFormatRGBA4444, 4, 4);
    for (size_t i = 0; i < 16; ++i)
    {
        const uint16_t word = 0xF84C; // nibbles R 15, G 8, B 4, A 12
        memcpy(packed.bytes.data() + 2 * i, &word, 2);
    }
    // Each nibble widens by a factor of 17: 15, 8, 4 and 12 become 255, 136, 68 and 204. The
    // source is one flat colour, so resampling must give that same pixel 64 times.
    Pixels wide(kTexFormatRGBA32, 8, 8);
    BlitImage(wide.ref, packed.ref, ImageBlitMode::Resample);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_EQ(std::vector<uint8_t>(wide.bytes.begin() + 4 * i, wide.bytes.begin() + 4 * i + 4),
                  (std::vector<uint8_t>{255, 136, 68, 204}));

    // Equal sizes: a copy with conversion.
    Pixels same(kTexFormatRGBA32, 4, 4);
    BlitImage(same.ref, packed.ref, ImageBlitMode::Resample);
    EXPECT_EQ(std::vector<uint8_t>(same.bytes.begin(), same.bytes.begin() + 4), (std::vector<uint8_t>{255, 136, 68, 204}));

    Pixels untouched(kTexFormatRGBA32, 2, 2, 3);
    BlitImage(untouched.ref, same.ref, static_cast<ImageBlitMode>(7));
    for (uint8_t b : untouched.bytes)
        ASSERT_EQ(b, 3) << "an unknown mode does nothing";
}

TEST(ResizeImageSeparable, RefusesBadArgumentsAndWritesNothing)
{
    std::vector<uint8_t> src(16, 100), dst(64, 7);
    ResizeImageArgs good;
    good.src = src.data();
    good.srcWidth = good.srcHeight = 4;
    good.srcRowBytes = 4;
    good.dst = dst.data();
    good.dstWidth = good.dstHeight = 8;
    good.dstRowBytes = 8;
    good.channels = 1;
    struct Case
    {
        const char* what;
        void (*change)(ResizeImageArgs&);
    };
    const Case cases[] = {
        {"alpha index at the channel count", [](ResizeImageArgs& a) { a.alphaChannel = 1; }},
        {"filter 7", [](ResizeImageArgs& a) { a.filterX = static_cast<ResizeFilter>(7); }},
        {"65 channels", [](ResizeImageArgs& a) { a.channels = 65; }},
        {"no destination pixels", [](ResizeImageArgs& a) { a.dst = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Changing a copy keeps the faults from adding up across cases, so a refusal can be put
        // down to one argument.
        ResizeImageArgs args = good;
        c.change(args);
        EXPECT_FALSE(ResizeImageSeparable(args));
        for (uint8_t b : dst)
            ASSERT_EQ(b, 7);
    }
    // The unchanged arguments must succeed, which shows that the refusals came from the changes.
    // This runs after the loop because it overwrites the 7s checked there.
    EXPECT_TRUE(ResizeImageSeparable(good));
    for (uint8_t b : dst)
        ASSERT_EQ(b, 100);
    // The kernels: the B-spline is 2/3 at 0, Mitchell 8/9; the non-negative variant never dips.
    EXPECT_NEAR(EvaluateResizeFilter(ResizeFilter::CubicBSpline, 0.0f), 2.0f / 3.0f, 1e-6);
    // Both peaks follow from (6 - 2B) / 6 for this cubic family: B = 1 gives 2 / 3 and B = 1 / 3
    // gives 8 / 9.
    EXPECT_NEAR(EvaluateResizeFilter(ResizeFilter::Mitchell, 0.0f), 8.0f / 9.0f, 1e-6);
    for (float x = 0.0f; x < 2.5f; x += 0.05f)
        EXPECT_GE(EvaluateResizeFilter(ResizeFilter::NonNegativeMitchell, x), -1e-6f) << x;
    // Compared exactly: the kernel has to be 0 at distance 2, not merely small.
    EXPECT_EQ(EvaluateResizeFilter(ResizeFilter::NonNegativeMitchell, 2.0f), 0.0f);
}

TEST(Image, ReformatKeepsABufferThatIsLargeEnoughUnlessAskedForTheExactSize)
{
    Image image(kMemTempAlloc);
    image.InitImage(8, 8, 40, kTexFormatRGBA32);
    EXPECT_EQ(image.GetRowBytes(), 40) << "rows of at least the minimum";
    uint8_t* const first = image.GetImageData();
    ASSERT_NE(first, nullptr);
    // Four rows of 16 bytes need 64, which fit in the 8 rows of 40, so the buffer stays while the
    // row size drops to the new minimum.
    image.ReformatImage(4, 4, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), first);
    EXPECT_EQ(image.GetRowBytes(), 16);
    image.ReformatImage(4, 4, kTexFormatRGBA32, true);
    EXPECT_EQ(image.GetImageData(), first) << "the same size as before";
    // From here first may point to freed memory and is no longer compared. The new address is left
    // open because an allocator can return the same one.
    image.ReformatImage(2, 2, kTexFormatRGBA32, true);
    EXPECT_NE(image.GetImageData(), nullptr);
    image.ReformatImage(0, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), nullptr);
    image.ReformatImage(16, 16, kTexFormatRGBA32, false);
    ASSERT_NE(image.GetImageData(), nullptr);

    Pixels source = Alpha8(3, 2, [](int32_t x, int32_t y) { return 1 + x + 3 * y; });
    image.SetImage(source.ref, false);
    EXPECT_EQ(image.GetFormat(), kTexFormatAlpha8);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 6), source.bytes);
    // The reference points into the image's own buffer, so releasing that buffer first would lose
    // the source. The last byte, 1 + 2 + 3 = 6, shows that the pixels survived.
    image.SetImage(image.GetReference(), true); // itself: nothing
    EXPECT_EQ(image.GetImageData()[5], 6);
}

} // namespace ImageOperationsTestsCpp
