/*
 * Runs the pixel decoders, the mip extraction and the shared texture storage on small hand-made
 * images and compares the results byte by byte. Three helpers supply the inputs and expectations:
 * a per-pixel PVRTC reader, a stub crunch decoder with a failure switch, and a builder of constant
 * ASTC blocks. Random blocks come from generators with fixed seeds, so a failing pixel can be
 * reproduced. Output buffers are mostly pre-filled with 0xEE, so a byte that should stay untouched
 * can be told from one that was written. The stub decoder is registered through a global setter
 * and has to be unregistered before its test returns.
 */
#include "Runtime/Graphics/TextureImageData.h"

#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/CrunchUnpack.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace TextureImageDataTestsDetail
{
// PVRTC read pixel by pixel, straight from the published layout: no tables, no passes.
struct ReferencePVRTC
{
    bool twoBpp;
    int blocksX, blocksY;
    // Held by reference, so the block bytes have to outlive the reader.
    const std::vector<uint8_t>& data;

    int BlockWidth() const { return twoBpp ? 8 : 4; }
    int FullWidth() const { return blocksX * BlockWidth(); }
    int FullHeight() const { return blocksY * 4; }

    // Returns one of a block's two 32-bit words: 0 is the modulation data, 1 the colour pair.
    // Coordinates outside the image wrap to the opposite edge, so with 4 blocks across, bx = -1
    // reads block 3; the double modulo is there because % keeps the sign of a negative operand.
    uint32_t Word(int bx, int by, int which) const
    {
        bx = ((bx % blocksX) + blocksX) % blocksX;
        by = ((by % blocksY) + blocksY) % blocksY;
        // Morton order up to the smaller count, the larger coordinate's high bits on top.
        uint32_t index = 0;
        // In a 4 x 2 layout the loop runs once. Block (3, 1) gets 1 from y and 2 from x, then the
        // remaining high bit of x adds 4, giving index 7.
        int bit = 0;
        while ((1 << bit) < std::min(blocksX, blocksY))
        {
            index += (((by >> bit) & 1u) << (2 * bit)) + (((bx >> bit) & 1u) << (2 * bit + 1));
            ++bit;
        }
        // With equal power-of-two counts the shifted coordinate is 0 and this adds nothing.
        index += static_cast<uint32_t>((blocksX > blocksY ? bx : by) >> bit) << (2 * bit);
        const uint8_t* p = &data[index * 8 + which * 4];
        return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    }

    // Colour A (first) or B of a block as r5, g5, b5, a4.
    std::array<int, 4> BlockColour(int bx, int by, bool b) const
    {
        const uint32_t w = Word(bx, by, 1);
        const uint32_t c = b ? w >> 16 : w & 0xFFFF;
        // Widens 4 bits to 5 by repeating the top bit at the bottom: 15 becomes 31, 8 becomes 17
        // and 7 becomes 14.
        auto rep4 = [](int v) { return v * 2 + v / 8; };
        if (c & 0x8000)
        {
            if (b)
                return {int(c >> 10) & 31, int(c >> 5) & 31, int(c) & 31, 15};
            // Blue of colour A has one bit less than blue of B, because bit 0 of the word is the
            // mode flag that Weight reads.
            return {int(c >> 10) & 31, int(c >> 5) & 31, rep4(int(c >> 1) & 15), 15};
        }
        // Three bits of alpha are doubled onto the 4-bit scale, so a block colour without the
        // opaque bit reaches at most 14 of 15.
        const int a = (int(c >> 12) & 7) * 2;
        if (b)
            return {rep4(int(c >> 8) & 15), rep4(int(c >> 4) & 15), rep4(int(c) & 15), a};
        // Three bits widen to five: 7 gives 28 + 3 = 31, 4 gives 16 + 2 = 18.
        const int b3 = int(c >> 1) & 7;
        return {rep4(int(c >> 8) & 15), rep4(int(c >> 4) & 15), b3 * 4 + b3 / 2, a};
    }

    // The modulation weight in eighths of a pixel, -1 for punch-through.
    int Weight(int x, int y) const
    {
        // Pixels wrap like blocks do, since the averaging below asks for neighbours at x - 1 or y
        // - 1 of an edge pixel.
        x = ((x % FullWidth()) + FullWidth()) % FullWidth();
        y = ((y % FullHeight()) + FullHeight()) % FullHeight();
        const int bx = x / BlockWidth(), by = y / 4, lx = x % BlockWidth(), ly = y % 4;
        const uint32_t mod = Word(bx, by, 0);
        const bool mode = Word(bx, by, 1) & 1;
        static const int standard[4] = {0, 3, 5, 8};
        if (!twoBpp)
        {
            const int v = (mod >> (2 * (ly * 4 + lx))) & 3;
            if (!mode)
                return standard[v];
            // With the mode flag set at 4 bpp the codes 0, 1, 2, 3 mean 0, 4, punch-through and 8.
            // The -1 cannot come from a 2 bpp block, so the averages below never mix it in.
            return v == 2 ? -1 : (v == 0 ? 0 : v == 3 ? 8 : 4);
        }
        if (!mode)
            return ((mod >> (ly * 8 + lx)) & 1) ? 8 : 0;
        // In this mode 32 bits serve 32 pixels with two bits for every other one: the squares
        // where lx + ly is even are stored, the others are averaged from their neighbours.
        if ((lx + ly) % 2 == 0)
        {
            const int slot = (ly * 8 + lx) / 2;
            int v = (mod >> (2 * slot)) & 3;
            // Two slots give up their low bit to flags: bit 0 says whether a single direction is
            // averaged, and bit 20, in slot 10, says which one. Such a slot keeps just its high
            // bit and can choose only weight 0 or 8. Slot 10 at pixel (4, 2) loses its bit only
            // when bit 0 is set.
            if (slot == 0 || (slot == 10 && (mod & 1)))
                v = (v & 2) ? 3 : 0;
            return standard[v];
        }
        // The recursion is one level deep. A step of one pixel lands on an even square, also
        // across a block border because block sides are even, and an even square returns a stored
        // weight; a neighbouring block without the mode flag answers from its own single bits.
        const int up = Weight(x, y - 1), down = Weight(x, y + 1), left = Weight(x - 1, y), right = Weight(x + 1, y);
        if (!(mod & 1))
            return (up + down + left + right + 2) / 4;
        // Bit 20 selects the vertical pair, otherwise the horizontal one is used. Halves round up:
        // 3 and 8 give (11 + 1) / 2 = 6.
        if (mod & (1u << 20))
            return (up + down + 1) / 2;
        return (left + right + 1) / 2;
    }

    std::array<uint8_t, 4> Pixel(int x, int y) const
    {
        // The weight comes first because punch-through ignores both colours and yields transparent
        // black.
        const int w = Weight(x, y);
        if (w < 0)
            return {0, 0, 0, 0};
        const int bw = BlockWidth();
        // Block colours sit at block centres: find the block centre at or before the pixel.
        const int cx = x - bw / 2, cy = y - 2;
        // This is division rounding down. At x = 0 with 4-pixel blocks cx is -2, giving block -1
        // and fx = 2; plain division would give block 0 and a negative fraction. Block -1 is then
        // wrapped by Word.
        const int bx = (cx >= 0 ? cx / bw : (cx - bw + 1) / bw), by = (cy >= 0 ? cy / 4 : (cy - 3) / 4);
        const int fx = cx - bx * bw, fy = cy - by * 4;
        std::array<uint8_t, 4> out{};
        for (int c = 0; c < 4; ++c)
        {
            int mixed[2];
            for (int which = 0; which < 2; ++which)
            {
                // The four bilinear factors add up to bw * 4, which is 16 for 4 bpp and 32 for 2
                // bpp. The sum stays unscaled until the next step so that precision is lost in one
                // division only.
                const int sum = BlockColour(bx, by, which)[c] * (bw - fx) * (4 - fy) +
                                BlockColour(bx + 1, by, which)[c] * fx * (4 - fy) +
                                BlockColour(bx, by + 1, which)[c] * (bw - fx) * fy +
                                BlockColour(bx + 1, by + 1, which)[c] * fx * fy;
                mixed[which] = sum * 255 / ((c == 3 ? 15 : 31) * bw * 4);
            }
            // Blends in eighths, with 4 added for rounding: 0 and 255 at weight 3 give (765 + 4) /
            // 8 = 96.
            out[c] = static_cast<uint8_t>((mixed[0] * (8 - w) + mixed[1] * w + 4) / 8);
        }
        return out;
    }
};

// A decoder of crunched containers that counts its unpacks and writes blocks of one byte value.
class CountingCrunchDecoder final : public CrunchDecoder
{
public:
    int begins = 0;
    // Makes the info query fail, while BeginUnpack still counts and returns a handle.
    bool fail = false;
    void* BeginUnpack(const uint8_t*, uint32_t) override
    {
        ++begins;
        // The handle just has to be non-null; the other methods ignore it.
        return this;
    }
    bool GetTextureInfo(const uint8_t*, uint32_t, CrunchTextureInfo& info) override
    {
        if (fail)
            return false;
        // The reported 8 x 4 image is two blocks side by side, 16 bytes in one row of blocks.
        info.width = 8;
        info.height = 4;
        info.levels = 1;
        info.faces = 1;
        info.format = 10; // ETC1
        info.bytesPerBlock = 8;
        info.userData0 = 1;
        return true;
    }
    bool UnpackLevel(void*, uint8_t* const* destinations, uint32_t count, uint32_t, uint32_t rowPitch,
                     uint32_t) override
    {
        // Filling a single row pitch per destination is enough, because a height of 4 is one row
        // of blocks.
        for (uint32_t i = 0; i < count; ++i)
            memset(destinations[i], 0x42, rowPitch);
        return true;
    }
    bool EndUnpack(void*) override { return true; }
};

// An ASTC void-extent block: one constant colour (16-bit channels) over the whole block.
std::vector<uint8_t> ConstantASTCBlock(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint16_t v : {r, g, b, a})
    {
        // Channels are stored low byte first, which with the 8 bytes above completes a 16-byte
        // block.
        block.push_back(static_cast<uint8_t>(v));
        block.push_back(static_cast<uint8_t>(v >> 8));
    }
    return block;
}
} // namespace TextureImageDataTestsDetail

using namespace TextureImageDataTestsDetail;

// The first object asks for storage with its last argument true and gets 68 bytes for a 64-byte
// image; the second passes false and gets exactly 2 x 32. Both the image and the four extra bytes
// have to carry the 0xCD fill.
TEST(SharedTextureData, SizesAndFillsItsStorageWhenAskedToAllocate)
{
    SharedTextureData* plain = SharedTextureData::Create(kMemTempAlloc, 4, 4, kTexFormatRGBA32, 64, 1, 1, true, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->GetDataSize(), 68u);
    for (size_t i = 0; i < 68; ++i)
        EXPECT_EQ(plain->GetData()[i], 0xCD);
    SharedTextureData* blocks = SharedTextureData::Create(kMemTempAlloc, 8, 8, kTexFormatETC_RGB4, 32, 2, 1, true, false);
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(blocks->GetDataSize(), 64u);
    SharedTextureData* empty = SharedTextureData::Create(kMemTempAlloc, 4, 4, kTexFormatRGBA32, 64, 1, 1, false, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->HasStorage());

    // The layout comparison takes no account of storage: the object without any still matches.
    EXPECT_TRUE(plain->HasSameLayout(*empty));
    EXPECT_FALSE(plain->HasSameLayout(*blocks));
    ImageReference reference;
    EXPECT_TRUE(plain->GetImageReference(0, 0, reference));
    EXPECT_EQ(reference.rowPitch, 16);
    EXPECT_EQ(reference.data, plain->GetData());
    // The same reference variable was filled by the successful call above, so the null check
    // proves that a refusal clears it. The ETC object is refused although it owns storage.
    EXPECT_FALSE(blocks->GetImageReference(0, 0, reference));
    EXPECT_EQ(reference.data, nullptr);
    EXPECT_FALSE(empty->GetImageReference(0, 0, reference));
    EXPECT_EQ(empty->GetImageReference(0, 0).data, nullptr);
    plain->Release();
    blocks->Release();
    empty->Release();
}

TEST(ExtractTextureMip, PicksTheMipNearestTheDestinationWhenMatchingMips)
{
    // An 8 x 8 RGBA32 chain: mip 0 of byte 1, mip 1 of byte 2, mip 2 of 3, mip 3 of 4.
    const uint64_t chain = CalculateImageChainSize(8, 8, kTexFormatRGBA32);
    SharedTextureData* data = SharedTextureData::Create(kMemTempAlloc, 8, 8, kTexFormatRGBA32, chain, 1, 4, true, false);
    // Each mip holds its own byte value, so a byte in the output names the mip it was read from.
    // Filtering a constant mip leaves the value unchanged, which lets the bilinear cases compare
    // exactly.
    for (int mip = 0; mip < 4; ++mip)
        memset(data->GetImageData(0, mip), mip + 1, CalculateImageSize(8 >> mip, 8 >> mip, kTexFormatRGBA32));
    struct Case
    {
        bool matchMip;
        int32_t mode;
        uint8_t expected;
    };
    for (const Case& c : {Case{true, kBlitModeCopy, 2}, Case{false, kBlitModeCopy, 1}, Case{false, kBlitModeBilinear, 1},
                          Case{true, kBlitModeBilinear, 2}})
    {
        SCOPED_TRACE(testing::Message() << "match " << c.matchMip << " mode " << c.mode);
        std::vector<uint8_t> out(4 * 4 * 4, 0);
        ASSERT_TRUE(ExtractTextureMip(*data, ImageReference{kTexFormatRGBA32, 4, 4, 16, out.data()}, c.mode,
                                      c.matchMip, 0));
        for (uint8_t b : out)
            EXPECT_EQ(b, c.expected);
    }
    EXPECT_EQ(GetMipLevelForSize(8, 8, 4, 4), 1);
    // One smaller side is enough to leave mip 0: the width of 3 gives mip 1 although the height of
    // 8 matches the full image.
    EXPECT_EQ(GetMipLevelForSize(8, 8, 3, 8), 1);
    EXPECT_EQ(GetMipLevelForSize(8, 8, 16, 16), 0);
    // The larger side decides how far down the chain goes: 64 needs six halvings to reach 1, 8
    // only three.
    EXPECT_EQ(GetMipLevelForSize(64, 8, 1, 1), 6);
    data->Release();
}

TEST(ExtractTextureMip, DecodesIntoARoundedTemporaryAndPadsTheBordersWhenCopying)
{
    // A 5 x 3 ETC image (2 x 1 blocks of random bits) into an 8 x 8 RGBA32 destination.
    std::mt19937 rng(113);
    std::vector<uint8_t> blocks(16);
    for (uint8_t& b : blocks)
        b = static_cast<uint8_t>(rng());
    // The whole 8 x 4 block area is decoded directly and serves as the expectation, including
    // texels beyond the 5 x 3 image.
    std::vector<uint8_t> whole(8 * 4 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, kTexFormatRGBA32, 8, 4, blocks.data(), 8, 4,
                                              whole.data()));
    TextureImageView view;
    view.data = blocks.data();
    view.imageSize = blocks.size();
    view.width = 5;
    view.height = 3;
    view.imageCount = 1;
    view.format = kTexFormatETC_RGB4;
    view.mipCount = 1;
    std::vector<uint8_t> out(8 * 8 * 4, 0xEE);
    ASSERT_TRUE(ExtractTextureMip(view, ImageReference{kTexFormatRGBA32, 8, 8, 32, out.data()}, kBlitModeCopy, false, 0));
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // Destination pixels beyond the image repeat its last column and row, so (7, 7) must
            // equal texel (4, 2). The blocks also hold texels at columns 5 to 7, and those must
            // not show up.
            const int sx = std::min(x, 4), sy = std::min(y, 2);
            EXPECT_EQ(memcmp(&out[(y * 8 + x) * 4], &whole[(sy * 8 + sx) * 4], 4), 0);
        }
    }
}

TEST(ExtractTextureMip, LeavesTheDestinationWhenDecrunchingFails)
{
    CountingCrunchDecoder decoder;
    SetCrunchDecoder(&decoder);
    // The contents are arbitrary, since the stub decoder never reads its input.
    std::vector<uint8_t> container(64, 7);
    TextureImageView view;
    view.data = container.data();
    view.imageSize = container.size();
    view.width = 8;
    view.height = 4;
    view.imageCount = 1;
    view.format = kTexFormatETC_RGB4Crunched;
    view.mipCount = 1;
    std::vector<uint8_t> out(8 * 4 * 4, 0xEE);
    const ImageReference dst{kTexFormatRGBA32, 8, 4, 32, out.data()};
    // A successful run comes first, to show that this view reaches the decoder and writes pixels;
    // otherwise the untouched buffer later on would prove little.
    ASSERT_TRUE(ExtractTextureMip(view, dst, kBlitModeCopy, false, 0));
    EXPECT_EQ(decoder.begins, 1);
    EXPECT_NE(out[3], 0xEE);

    decoder.fail = true;
    // The successful run has overwritten the buffer, so the marker is laid down again before the
    // failing one.
    std::fill(out.begin(), out.end(), 0xEE);
    {
        LogCapture capture;
        EXPECT_FALSE(ExtractTextureMip(view, dst, kBlitModeCopy, false, 0));
        EXPECT_TRUE(capture.HasEntryContaining("Decrunching failed."));
    }
    for (uint8_t b : out)
        EXPECT_EQ(b, 0xEE);
    // The decoder lives on this test's stack, and the registered pointer must not outlast it.
    SetCrunchDecoder(nullptr);
}

TEST(DecompressNativeTextureFormat, DecodesPVRTCAsTheReferenceReadsItWhenGivenRandomBlocks)
{
    struct Case
    {
        int32_t format;
        int width, height;
    };
    const Case cases[] = {{kTexFormatPVRTC_RGBA4, 4, 4},   {kTexFormatPVRTC_RGB4, 8, 8},  {kTexFormatPVRTC_RGBA4, 16, 8},
                          {kTexFormatPVRTC_RGBA4, 8, 32},  {kTexFormatPVRTC_RGBA4, 5, 3}, {kTexFormatPVRTC_RGBA2, 8, 8},
                          {kTexFormatPVRTC_RGB2, 16, 16},  {kTexFormatPVRTC_RGBA2, 32, 8}, {kTexFormatPVRTC_RGBA2, 16, 32}};
    std::mt19937 rng(30);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << ": " << c.width << " x " << c.height);
        // Relies on the numbering of the formats: the 2 bpp ones lie at or below
        // kTexFormatPVRTC_RGBA2, the 4 bpp ones above it.
        const bool twoBpp = c.format <= kTexFormatPVRTC_RGBA2;
        // Small images are held to two blocks each way: 5 x 3 at 4 bpp divides to 1 x 0 blocks and
        // is raised to 2 x 2.
        const int blocksX = std::max(2, c.width / (twoBpp ? 8 : 4)), blocksY = std::max(2, c.height / 4);
        if (c.width == 4 && c.height == 4)
        {
            EXPECT_EQ(blocksX * blocksY, 4); // a 4 x 4 image still reads a 2 x 2 block layout
        }
        for (int round = 0; round < 4; ++round)
        {
            std::vector<uint8_t> data(static_cast<size_t>(blocksX) * blocksY * 8);
            for (uint8_t& b : data)
                b = static_cast<uint8_t>(rng());
            // Round 1 and 3: every block interpolating (2 bpp) or punching through (4 bpp).
            if (round % 2 == 1)
            {
                // Byte 4 of a block is the low byte of its colour word, and its bit 0 is the mode
                // flag.
                for (size_t i = 4; i < data.size(); i += 8)
                    data[i] |= 1;
            }
            // Three extra columns make the destination pitch differ from the image width, so a
            // decoder stepping by the wrong one is noticed, and the columns themselves must keep
            // their marker.
            const int dstWidth = c.width + 3;
            std::vector<uint8_t> out(static_cast<size_t>(dstWidth) * c.height * 4, 0xEE);
            ASSERT_TRUE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, c.width, c.height, data.data(),
                                                      dstWidth, c.height, out.data()));
            const ReferencePVRTC reference{twoBpp, blocksX, blocksY, data};
            for (int y = 0; y < c.height; ++y)
            {
                for (int x = 0; x < c.width; ++x)
                {
                    const std::array<uint8_t, 4> expected = reference.Pixel(x, y);
                    ASSERT_EQ(memcmp(&out[(y * dstWidth + x) * 4], expected.data(), 4), 0)
                        << "pixel " << x << ", " << y << " round " << round;
                }
                for (int x = c.width; x < dstWidth; ++x)
                    EXPECT_EQ(out[(y * dstWidth + x) * 4], 0xEE);
            }
        }
    }
    // Opaque blocks of one colour decode to it everywhere: A = B = white, any modulation.
    std::vector<uint8_t> white(4 * 8);
    for (size_t i = 0; i < white.size(); i += 8)
    {
        white[i] = 0x5A;
        // 0xFE leaves the mode flag clear, so no pixel punches through. Colour A is then 0xFFFE,
        // whose 4 blue bits still widen to 31, and B is 0xFFFF.
        white[i + 4] = 0xFE;
        white[i + 5] = 0xFF;
        white[i + 6] = 0xFF;
        white[i + 7] = 0xFF;
    }
    std::vector<uint8_t> out(4 * 4 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatRGBA32, 4, 4, white.data(), 4, 4,
                                              out.data()));
    for (uint8_t b : out)
        EXPECT_EQ(b, 255);
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatARGB32, 4, 4, white.data(), 4, 4,
                                               out.data()));
}

TEST(DecompressNativeTextureFormat, WritesOnlyTheImagesTexelsWhenASTCBlocksOverhangTheEdge)
{
    // A 10 x 10 ASTC 4 x 4 image: 3 x 3 constant blocks, decoded into a 12 x 12 destination.
    std::vector<uint8_t> data;
    for (int i = 0; i < 9; ++i)
    {
        // Multiplying by 257 repeats a byte in both halves of the 16-bit value, so it comes back
        // exactly as i * 28 in 8 bits. The largest, 8 * 28 = 224, still fits.
        const std::vector<uint8_t> block = ConstantASTCBlock(static_cast<uint16_t>(i * 28 * 257), 0xFFFF, 0, 0xFFFF);
        data.insert(data.end(), block.begin(), block.end());
    }
    std::vector<uint8_t> out(12 * 12 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_4x4, kTexFormatRGBA32, 10, 10, data.data(), 12, 12,
                                              out.data()));
    for (int y = 0; y < 12; ++y)
    {
        for (int x = 0; x < 12; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint8_t* p = &out[(y * 12 + x) * 4];
            // The third column and row of blocks cover pixels 8 to 11, but the image ends at 9.
            if (x >= 10 || y >= 10)
            {
                EXPECT_EQ(p[0], 0xEE);
                continue;
            }
            // Pixel (9, 5) lies in block column 2 of row 1, block 5, and expects 140.
            EXPECT_EQ(p[0], ((y / 4) * 3 + x / 4) * 28);
            EXPECT_EQ(p[1], 255);
            EXPECT_EQ(p[2], 0);
        }
    }
}

TEST(DecompressNativeTextureFormat, FollowsTheDestinationTableWhenDecodingTheETCFamily)
{
    std::vector<uint8_t> blocks(16, 0x5C);
    struct Case
    {
        int32_t src, dst;
        bool result, written;
    };
    // The return value and the writing are checked apart, because some pairs, such as ETC_RGB4 to
    // ARGB32, report success and leave the output as it was.
    const Case cases[] = {
        {kTexFormatETC_RGB4, kTexFormatRGB565, true, true},  {kTexFormatETC_RGB4, kTexFormatARGB32, true, false},
        {kTexFormatETC2_RGBA8, kTexFormatRGBA4444, true, true}, {kTexFormatETC2_RGBA1, kTexFormatRGB24, true, false},
        {kTexFormatEAC_R, kTexFormatR8, true, true},         {kTexFormatEAC_RG, kTexFormatARGB32, true, true},
        {kTexFormatDXT1, kTexFormatRGBA32, false, false},    {kTexFormatEAC_R_SIGNED, kTexFormatRGBA32, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst);
        LogCapture quiet;
        // Leaves room for 16 bytes per pixel, more than the destination formats listed here need.
        std::vector<uint8_t> out(4 * 4 * 16, 0xEE);
        EXPECT_EQ(DecompressNativeTextureFormat(c.src, c.dst, 4, 4, blocks.data(), 4, 4, out.data()), c.result);
        // Two bytes are looked at, so a decoded first byte that happens to be 0xEE does not pass
        // for an untouched buffer.
        EXPECT_EQ(out[0] != 0xEE || out[1] != 0xEE, c.written);
    }
}
