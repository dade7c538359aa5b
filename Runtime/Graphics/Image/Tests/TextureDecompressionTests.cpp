/*
 * Checks native texture decompression against the ASTC codec library itself. A generated image is
 * compressed with the codec, then decoded both by the codec and by DecompressNativeTextureFormat,
 * and the two results must be identical. A second test covers the refusals: formats with no
 * decoder are logged by name, and an unsuitable destination format is turned down.
 */
#include "Runtime/Graphics/Image/TextureDecompression.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"

#include <astcenc.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace TextureDecompressionTestsCpp
{
// Compresses an RGBA32 image with the codec itself, at block x block.
std::vector<uint8_t> CompressASTC(std::vector<uint8_t>& pixels, int32_t width, int32_t height, int32_t block)
{
    astcenc_config config;
    // These checks are EXPECT and not ASSERT because a fatal gtest assertion can only be used in a
    // function returning void, and this helper returns the data.
    EXPECT_EQ(astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FAST, 0, &config), ASTCENC_SUCCESS);
    astcenc_context* context = nullptr;
    EXPECT_EQ(astcenc_context_alloc(&config, 1, &context), ASTCENC_SUCCESS);
    void* slices[1] = {pixels.data()};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // The format number is 4x4 plus 2 for 6x6, so a block other than 4 or 6 would be sized as 4x4.
    // A 14 x 9 image takes 4 * 3 = 12 blocks or 192 bytes at 4x4, and 3 * 2 = 6 blocks or 96 bytes
    // at 6x6.
    std::vector<uint8_t> out(CalculateImageSize(width, height, kTexFormatASTC_4x4 + (block == 6 ? 2 : 0)));
    EXPECT_EQ(astcenc_compress_image(context, &image, &swizzle, out.data(), out.size(), 0), ASTCENC_SUCCESS);
    astcenc_context_free(context);
    return out;
}

std::vector<uint8_t> DecompressWithCodec(const std::vector<uint8_t>& data, int32_t width, int32_t height, int32_t block)
{
    astcenc_config config;
    // The profile and block size must match those used to compress, since the block data does not
    // carry them.
    EXPECT_EQ(astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FAST, ASTCENC_FLG_DECOMPRESS_ONLY,
                                  &config),
              ASTCENC_SUCCESS);
    astcenc_context* context = nullptr;
    EXPECT_EQ(astcenc_context_alloc(&config, 1, &context), ASTCENC_SUCCESS);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    // The codec writes straight into out through this pointer, so the vector must keep its size
    // until the decode is done.
    void* slices[1] = {out.data()};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    EXPECT_EQ(astcenc_decompress_image(context, data.data(), data.size(), &image, &swizzle, 0), ASTCENC_SUCCESS);
    astcenc_context_free(context);
    return out;
}
} // namespace TextureDecompressionTestsCpp

TEST(TextureDecompression, ASTCDecodesAsTheCodecDoesIntoNarrowAndWideDestinations)
{
    using namespace TextureDecompressionTestsCpp;
    for (int32_t block : {4, 6})
    {
        SCOPED_TRACE(testing::Message() << "block " << block);
        // Neither side is a multiple of 4 or 6, so the last column and row of blocks are partly
        // outside the image: 14 = 3 * 4 + 2 and 9 = 2 * 4 + 1. Decoding has to cut those blocks at
        // the image edge.
        const int32_t width = 14, height = 9;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 5) & 0xFF);
        const std::vector<uint8_t> compressed = CompressASTC(pixels, width, height, block);
        // ASTC is lossy, so the reference is the codec's own decode and not the original pixels.
        const std::vector<uint8_t> expected = DecompressWithCodec(compressed, width, height, block);
        const int32_t format = block == 4 ? kTexFormatASTC_4x4 : kTexFormatASTC_6x6;
        std::vector<uint8_t> out(expected.size(), 0);
        ASSERT_TRUE(DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, compressed.data(), width,
                                                  height, out.data()));
        EXPECT_EQ(out, expected);
        // Rows of a wider buffer: each row lands at its stride, the margin is untouched.
        const int32_t wide = 16;
        // Two margin pixels follow the 14 image pixels in each row. Four 4x4 blocks span exactly
        // 16 pixels, so a decoder that wrote whole blocks would overwrite the 0xAB there without
        // leaving the buffer.
        std::vector<uint8_t> padded(static_cast<size_t>(wide) * height * 4, 0xAB);
        ASSERT_TRUE(DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, compressed.data(), wide,
                                                  height, padded.data()));
        for (int32_t y = 0; y < height; ++y)
        {
            EXPECT_EQ(0, memcmp(padded.data() + y * wide * 4, expected.data() + y * width * 4, width * 4));
            EXPECT_EQ(padded[(y * wide + width) * 4], 0xAB);
        }
    }
}

TEST(TextureDecompression, FormatsWithoutADecoderAreRefusedWithTheirName)
{
    struct Case
    {
        int32_t format;
        const char* name;
    };
    const Case cases[] = {{kTexFormatDXT1, "DXT1"},
                          {kTexFormatBC7, "BC7"},
                          {kTexFormatDXT5Crunched, "DXT5"},
                          {kTexFormatEAC_R_SIGNED, "EAC"}};
    // Both buffers are large enough for a 16 x 16 image, so size gives no reason to refuse. The
    // nonzero filler makes a cleared or decoded first byte visible.
    std::vector<uint8_t> src(1024, 0), dst(16 * 16 * 4, 0x11);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        LogCapture capture;
        EXPECT_FALSE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, 16, 16, src.data(), 16, 16, dst.data()));
        EXPECT_TRUE(capture.HasEntryContaining("Unable to decompress"));
        EXPECT_TRUE(capture.HasEntryContaining(c.name));
        EXPECT_EQ(dst[0], 0x11);
    }
    // A float destination for an LDR format is refused without a message.
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatASTC_4x4, kTexFormatRGBAFloat, 4, 4, src.data(), 4, 4,
                                               dst.data()));
}
