// The GI texture kernels: dilation with and without chart mask, the 2 x 2 downsample, the ARGB
// swizzle, the same cases over half floats, and the dilate-and-downsample operation over them.
#include "Runtime/GI/GITextureOperations.h"
#include "Runtime/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using Texel = std::array<uint8_t, 4>;

// A width x height RGBA8 image; every texel empty unless set.
struct Image8
{
    int32_t width, height;
    std::vector<uint8_t> bytes;
    Image8(int32_t w, int32_t h) : width(w), height(h), bytes(static_cast<size_t>(w * h) * 4, 0) {}
    void Set(int32_t x, int32_t y, Texel t)
    {
        for (int32_t c = 0; c < 4; ++c)
            bytes[static_cast<size_t>((y * width + x) * 4 + c)] = t[c];
    }
};

std::vector<uint16_t> ToHalf(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> halves;
    for (uint8_t b : bytes)
        halves.push_back(FloatToHalf(b / 255.0f));
    return halves;
}

// Runs passes of both dilations over the image (the half image holds bytes / 255) and checks both
// against expected; the half form within one unit in the last place of expectedHalf, or of the
// expected byte / 255 when that is empty (the half form does not truncate).
void ExpectDilation(const Image8& image, const std::vector<uint32_t>* mask, int32_t passes,
                    const std::vector<uint8_t>& expected, const std::vector<float>& expectedHalf, const char* name)
{
    std::vector<uint8_t> a = image.bytes, b(a.size(), 0);
    uint8_t* src = a.data();
    uint8_t* dst = b.data();
    for (int32_t i = 0; i < passes; ++i)
        DilateRGBA8(src, dst, image.width, image.height, image.width, mask ? mask->data() : nullptr);
    const uint8_t* result = src;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(result[i], expected[i]) << name << " byte " << i;

    std::vector<uint16_t> ha = ToHalf(image.bytes), hb(ha.size(), 0);
    uint16_t* hsrc = ha.data();
    uint16_t* hdst = hb.data();
    for (int32_t i = 0; i < passes; ++i)
        DilateRGBAHalf(hsrc, hdst, image.width, image.height, image.width, mask ? mask->data() : nullptr);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const uint16_t want = FloatToHalf(expectedHalf.empty() ? expected[i] / 255.0f : expectedHalf[i]);
        EXPECT_LE(std::abs(static_cast<int32_t>(hsrc[i]) - static_cast<int32_t>(want)), 1) << name << " half " << i;
    }
}
} // namespace

TEST(GITextureKernels, DilationCases)
{
    struct Case
    {
        const char* name;
        Image8 image;
        std::vector<uint32_t> mask;
        int32_t passes;
        std::vector<uint8_t> expected;
        std::vector<float> expectedHalf;
    };
    std::vector<Case> cases;
    {
        Image8 full(3, 2);
        for (int32_t i = 0; i < 6; ++i)
            full.Set(i % 3, i / 3, {static_cast<uint8_t>(10 * i), 7, 200, static_cast<uint8_t>(40 + i)});
        cases.push_back({"fully covered, 5 passes", full, {}, 5, full.bytes, {}});
    }
    {
        Image8 one(3, 3);
        one.Set(1, 1, {200, 100, 50, 128});
        Image8 filled(3, 3);
        for (int32_t i = 0; i < 9; ++i)
            filled.Set(i % 3, i / 3, {200, 100, 50, 128});
        cases.push_back({"one texel fills its 8 neighbours", one, {}, 1, filled.bytes, {}});
    }
    {
        // Left column chart 1 covered, the rest chart 2: nothing of chart 2 changes.
        Image8 charts(3, 3);
        std::vector<uint32_t> mask(9, 2);
        for (int32_t y = 0; y < 3; ++y)
        {
            charts.Set(0, y, {90, 90, 90, 255});
            mask[static_cast<size_t>(y * 3)] = 1;
        }
        cases.push_back({"chart 2 beside chart 1", charts, mask, 1, charts.bytes, {}});
    }
    {
        // 2 x 2: only corner lists; two covered texels of alpha 255 and 51 weight the empty ones.
        Image8 small(2, 2);
        small.Set(0, 0, {255, 0, 0, 255});
        small.Set(1, 1, {0, 255, 0, 51});
        Image8 expected = small;
        // a = 1 and 0.2: R = (1 * 1) / 1.2 * 255 = 212.5, G = 0.2 / 1.2 * 255 = 42.5, A = 0.6 * 255 = 153.
        expected.Set(1, 0, {212, 42, 0, 153});
        expected.Set(0, 1, {212, 42, 0, 153});
        std::vector<float> exact;
        for (uint8_t b : small.bytes)
            exact.push_back(b / 255.0f);
        const float filled[4] = {1.0f / 1.2f, 0.2f / 1.2f, 0.0f, 0.6f};
        for (int32_t c = 0; c < 4; ++c)
            exact[static_cast<size_t>(4 + c)] = exact[static_cast<size_t>(8 + c)] = filled[c];
        cases.push_back({"2 x 2 corners", small, {}, 1, expected.bytes, exact});
    }
    for (const Case& c : cases)
        ExpectDilation(c.image, c.mask.empty() ? nullptr : &c.mask, c.passes, c.expected, c.expectedHalf, c.name);
}

TEST(GITextureKernels, DilationLeavesUncoveredNeighbourhoodsAndPingPongs)
{
    // 4 x 4 with one covered corner: one pass fills the three texels touching it, the rest stay empty.
    Image8 image(4, 4);
    image.Set(0, 0, {30, 60, 90, 255});
    std::vector<uint8_t> a = image.bytes, b(a.size(), 0xEE);
    uint8_t* src = a.data();
    uint8_t* dst = b.data();
    DilateRGBA8(src, dst, 4, 4, 4, nullptr);
    EXPECT_EQ(src, b.data());
    EXPECT_EQ(dst, a.data());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const uint8_t* t = src + (y * 4 + x) * 4;
            if (x <= 1 && y <= 1)
                EXPECT_EQ(t[0], 30) << x << "," << y;
            else
                EXPECT_EQ(t[3], 0xEE) << "untouched " << x << "," << y;
        }
}

TEST(GITextureKernels, DownsampleAndSwizzle)
{
    // 5 x 3 halves to 2 x 1; the odd column and row are not read; sums truncate.
    Image8 image(5, 3);
    const uint8_t block[4] = {1, 1, 1, 2};
    for (int32_t i = 0; i < 4; ++i)
        image.Set(i % 2, i / 2, {block[i], static_cast<uint8_t>(4 * block[i]), 255, 255});
    for (int32_t i = 0; i < 4; ++i)
        image.Set(2 + i % 2, i / 2, {100, 101, 102, 103});
    for (int32_t x = 0; x < 5; ++x)
        image.Set(x, 2, {255, 255, 255, 255});
    image.Set(4, 0, {255, 255, 255, 255});
    std::vector<uint16_t> halves = ToHalf(image.bytes);
    Downsample2xRGBA8(image.bytes.data(), 5, 3, 5);
    const uint8_t expected[8] = {1, 5, 255, 255, 100, 101, 102, 103};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(image.bytes[static_cast<size_t>(i)], expected[i]) << i;

    Downsample2xRGBAHalf(halves.data(), 5, 3, 5);
    const float first = (1 + 1 + 1 + 2) / 255.0f * 0.25f;
    EXPECT_LE(std::abs(static_cast<int32_t>(halves[0]) - static_cast<int32_t>(FloatToHalf(first))), 1);
    EXPECT_LE(std::abs(static_cast<int32_t>(halves[4]) - static_cast<int32_t>(FloatToHalf(100 / 255.0f))), 1);

    uint8_t argb[8] = {0x11, 0x22, 0x33, 0x44, 0xA0, 0xB0, 0xC0, 0xD0};
    ConvertARGBToRGBA(argb, 2, 1);
    const uint8_t rgba[8] = {0x22, 0x33, 0x44, 0x11, 0xB0, 0xC0, 0xD0, 0xA0};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(argb[i], rgba[i]) << i;
}

TEST(GITextureOperations, DilateAndDownsampleReducesAndKeepsTheInput)
{
    // 8 x 6, one covered 2 x 2 block at (2, 2): one pass grows it by a texel, one halving gives 4 x 3.
    Image8 image(8, 6);
    for (int32_t i = 0; i < 4; ++i)
        image.Set(2 + i % 2, 2 + i / 2, {200, 40, 8, 255});
    const std::vector<uint8_t> before = image.bytes;
    std::vector<uint8_t> out(4 * 3 * 4, 0x55);
    DilateAndDownsampleRGBA32(image.bytes.data(), 8, 6, 1, 1, out.data(), nullptr);
    EXPECT_EQ(image.bytes, before);
    // After the pass texels 1..4 of both axes are covered; a halved texel sums its block's covered ones.
    const int32_t coveredX[4] = {1, 2, 1, 0};
    const int32_t coveredY[3] = {1, 2, 1};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const uint8_t* t = &out[static_cast<size_t>((y * 4 + x) * 4)];
            const int32_t covered = coveredX[x] * coveredY[y];
            EXPECT_EQ(t[0], (200 * covered) >> 2) << x << "," << y;
            EXPECT_EQ(t[3], (255 * covered) >> 2) << x << "," << y;
        }

    // Without dilation and halving the output is the image itself, half floats alike.
    std::vector<uint16_t> halves = ToHalf(before);
    std::vector<uint16_t> halfOut(halves.size(), 0);
    DilateAndDownsampleRGBAHalf(halves.data(), 8, 6, 0, 0, halfOut.data(), nullptr);
    EXPECT_EQ(halfOut, halves);
}
