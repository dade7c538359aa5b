// 2D textures uploaded through the OpenGL ES device on the real context of the GL stand-in (Mesa,
// llvmpipe) and read back by drawing the device's GL texture one texel per pixel.
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/GLTextureReadback.h"
#include "Runtime/Graphics/Tests/GLESDeviceGraphicsTest.h"
#include "Runtime/LogSink/LogCapture.h"

#include <astcenc.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

// Each test sends pixels through the GLES device and compares the bytes drawn back with a result
// worked out on the CPU or read by the device itself. SetUp builds the readback helper once the
// base class has a device running, and TearDown drops the helper before that device stops. The
// tests share no pixels: each makes its own textures with MakeLoose and gets the GL name to draw
// from NameOf after the upload.
class Texture2DGLESDeviceTest : public GLESDeviceGraphicsTest
{
protected:
    void SetUp() override
    {
        // A fatal failure or a skip inside the base SetUp returns from that function alone, so it
        // has to be checked here before anything that needs the device is built.
        GLESDeviceGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_Readback = std::make_unique<GLTextureReadback>();
    }
    void TearDown() override
    {
        // The order matters: the base cleanup runs first, then the readback helper is destroyed,
        // and the device stops last, while nothing in the fixture still needs it. After an early
        // return from SetUp the reset works on a null pointer and does nothing.
        GraphicsObjectTest::TearDown();
        m_Readback.reset();
        StopDevice();
    }

    // Null until SetUp has run to its end, and null again before StopDevice.
    std::unique_ptr<GLTextureReadback> m_Readback;
};

TEST_F(Texture2DGLESDeviceTest, RGBA32ChainReadsBackTheUploadedBytes)
{
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    SharedTextureData* data = texture.GetTextureDataForWrite();
    // One row of level 0 is 256 bytes, over which i * 7 repeats exactly, so i >> 8 is added to
    // tell the rows apart. Byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1.
    for (size_t i = 0; i < data->GetImageSize(); ++i)
        data->GetData()[i] = static_cast<uint8_t>((i * 7 + (i >> 8)) & 0xFF);
    texture.UploadTexture();
    const GLuint name = NameOf(texture);
    // GL keeps name 0 for the default texture, so a nonzero name shows that the upload made a
    // texture object.
    ASSERT_NE(name, 0u);
    // These levels are 64, 4, 2 and 1 texels wide, so the small end of the chain is covered down
    // to its last level.
    for (int32_t level : {0, 4, 5, 6})
    {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const int32_t size = 64 >> level;
        const std::vector<uint8_t> read = m_Readback->Read(name, level, size, size);
        EXPECT_EQ(0, memcmp(read.data(), data->GetImageData(0, level), read.size()));
    }
}

TEST_F(Texture2DGLESDeviceTest, ASTCSixBySixReadsBackAsTheCodecDecodesIt)
{
    // Two blocks each way, so the image holds four ASTC blocks of 16 bytes, 64 bytes in all, with
    // no partly covered block at an edge.
    const int32_t width = 12, height = 12, block = 6;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 11) & 0xFF);
    astcenc_config config;
    // A block depth of 1 selects the 2D block sizes, and the LDR profile matches the 8-bit input
    // described below.
    ASSERT_EQ(astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FAST, 0, &config), ASTCENC_SUCCESS);
    astcenc_context* context = nullptr;
    ASSERT_EQ(astcenc_context_alloc(&config, 1, &context), ASTCENC_SUCCESS);
    // The codec takes one pointer for each depth slice, and a 2D image has a single slice.
    void* slices[1] = {pixels.data()};
    astcenc_image image{width, height, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    std::vector<uint8_t> compressed(CalculateImageSize(width, height, kTexFormatASTC_6x6));
    // The context was allocated for one thread, so the only thread index it accepts is 0.
    ASSERT_EQ(astcenc_compress_image(context, &image, &swizzle, compressed.data(), compressed.size(), 0), ASTCENC_SUCCESS);
    astcenc_context_free(context);

    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(width, height, kTexFormatASTC_6x6, 0, 1, 1));
    // The copy fits because the buffer was sized for the same format, width and height that
    // InitTexture was given, with a single level.
    memcpy(texture.GetTextureDataForWrite()->GetData(), compressed.data(), compressed.size());
    texture.UploadTexture();
    const GLuint name = NameOf(texture);
    ASSERT_NE(name, 0u);
    std::vector<uint8_t> expected(pixels.size());
    // ASTC is lossy, so the reference is the engine's own decode of the same blocks and not the
    // pixels that were compressed.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_6x6, kTexFormatRGBA32, width, height, compressed.data(),
                                              width, height, expected.data()));
    // Mesa decodes to 16-bit floats that the RGBA8 target rounds: a channel may differ by one step.
    const std::vector<uint8_t> read = m_Readback->Read(name, 0, width, height);
    // Fatal on purpose: the loop below indexes both vectors with the size of the first.
    ASSERT_EQ(read.size(), expected.size());
    int maxDifference = 0;
    // Keeps the largest difference over all channels, so a mismatch is reported once and not once
    // per byte. A GL value of 130 against a CPU value of 128 gives 2 and fails.
    for (size_t i = 0; i < read.size(); ++i)
        maxDifference = std::max(maxDifference, std::abs(static_cast<int>(read[i]) - static_cast<int>(expected[i])));
    EXPECT_LE(maxDifference, 1);
}

TEST_F(Texture2DGLESDeviceTest, PVRTCTextureReadsBackAsTheCPUDecoderDecodesItWhenTheDeviceCannotSampleIt)
{
    // A precondition of the whole test: it is about a device that cannot sample the format, so on
    // any other device it stops here instead of comparing something else.
    ASSERT_FALSE(GetGraphicsCaps().IsFormatSupported(117, 0, kFormatNoFallback)) << "llvmpipe has no PVRTC";
    const int32_t width = 16, height = 16;
    std::vector<uint8_t> blocks(CalculateImageSize(width, height, kTexFormatPVRTC_RGBA4));
    // No encoder is needed, since both sides decode the same bytes. The sequence is fixed and
    // starts 11, 48, 85.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
    // Opened before the texture exists, so that a decompression error logged at any point up to
    // the end of the upload is caught.
    LogCapture capture;
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(width, height, kTexFormatPVRTC_RGBA4, 0, 1, 1));
    memcpy(texture.GetTextureDataForWrite()->GetData(), blocks.data(), blocks.size());
    texture.UploadTexture();
    const GLuint name = NameOf(texture);
    ASSERT_NE(name, 0u);
    EXPECT_FALSE(capture.HasEntryContaining("Unable to decompress"));
    std::vector<uint8_t> expected(static_cast<size_t>(width) * height * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, kTexFormatRGBA32, width, height, blocks.data(),
                                              width, height, expected.data()));
    // Compared byte for byte, with none of the tolerance the ASTC test allows.
    EXPECT_EQ(m_Readback->Read(name, 0, width, height), expected);
}

TEST_F(Texture2DGLESDeviceTest, RandomETCAndEACBlocksReadBackAsTheCPUDecoderDecodesThem)
{
    const int32_t formats[] = {kTexFormatETC_RGB4,   kTexFormatETC2_RGB, kTexFormatETC2_RGBA1,
                               kTexFormatETC2_RGBA8, kTexFormatEAC_R,    kTexFormatEAC_RG};
    const int32_t width = 64, height = 32;
    // The fixed seed gives the same blocks on every run. One generator serves all formats in turn,
    // so adding or moving a format changes the blocks of those after it.
    std::mt19937 random(164);
    for (int32_t format : formats)
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        ASSERT_TRUE(GetGraphicsCaps().IsFormatSupported(GetGraphicsFormatOfTextureFormat(format, false),
                                                        kFormatUsageSample, kFormatNoFallback))
            << "llvmpipe samples the ETC family";
        // Every bit pattern is a valid block.
        std::vector<uint8_t> blocks(CalculateImageSize(width, height, format));
        for (uint8_t& b : blocks)
            b = static_cast<uint8_t>(random() & 0xFF);
        // An EAC half is 8 bytes with its multiplier in the high four bits of byte 1. Stepping by
        // 8 therefore reaches both halves of an RG block. A byte of 0x05 becomes 0x15, which keeps
        // the table index in the low bits, and 0x35 stays as it is. The alpha half of ETC2_RGBA8
        // is left alone because GL decodes it to 8 bits as well.
        if (format == kTexFormatEAC_R || format == kTexFormatEAC_RG)
        {
            // GL decodes EAC to 11 bits, where a zero multiplier means one eighth; the engine's
            // 8-bit decode takes the base there, so only blocks with a multiplier are compared.
            for (size_t half = 0; half < blocks.size(); half += 8)
                if ((blocks[half + 1] & 0xF0) == 0)
                    blocks[half + 1] |= 0x10;
        }
        Texture2D& texture = MakeLoose<Texture2D>();
        ASSERT_TRUE(texture.InitTexture(width, height, format, 0, 1, 1));
        memcpy(texture.GetTextureDataForWrite()->GetData(), blocks.data(), blocks.size());
        texture.UploadTexture();
        const GLuint name = NameOf(texture);
        ASSERT_NE(name, 0u);
        std::vector<uint8_t> expected(static_cast<size_t>(width) * height * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, blocks.data(), width, height,
                                                  expected.data()));
        const std::vector<uint8_t> read = m_Readback->Read(name, 0, width, height);
        ASSERT_EQ(read.size(), expected.size());
        // read.size() stands for no difference found, and the loop ends at the first mismatch.
        size_t firstDifference = read.size();
        for (size_t i = 0; i < read.size() && firstDifference == read.size(); ++i)
            if (read[i] != expected[i])
                firstDifference = i;
        // A byte index of 4099 is reported as pixel 1024, channel 3, which is the start of row 16.
        // The modulo keeps the index within the vectors even for the value that means no
        // difference.
        EXPECT_EQ(firstDifference, read.size())
            << "pixel " << firstDifference / 4 << " channel " << firstDifference % 4 << ": GL "
            << int(read[firstDifference % read.size()]) << ", CPU " << int(expected[firstDifference % read.size()]);
    }
}

TEST_F(Texture2DGLESDeviceTest, ReadPixelsFromARenderTextureMatchesTheDeviceReadbackWithAndWithoutFlipAndMips)
{
    const int32_t width = 16, height = 8;
    RenderTexture& target = MakeLoose<RenderTexture>();
    target.SetWidth(width);
    target.SetHeight(height);
    ASSERT_TRUE(target.Create());
    RenderTargetSetup setup;
    setup.color[0] = target.GetColorSurface().object;
    setup.colorCount = 1;
    setup.depth = target.GetDepthSurface().object;
    m_Device->SetRenderTargets(setup);
    // Texture2D::ReadPixels is given no target below, so it depends on this render texture being
    // the active one.
    ASSERT_EQ(RenderTexture::GetActive(), &target);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 0);
    // Drawn: each row and each column band a colour of its own, so a flip or a shift shows.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box confines each clear to 4 x 1 pixels. Red follows the row and green the
    // column band: at y 7, x 12 the colour is red 1.0, green 0.8, blue 0.5 and alpha 19 / 22.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; x += 4)
        {
            glScissor(x, y, 4, 1);
            glClearColor(y / 7.0f, x / 15.0f, 0.5f, (y + x) / 22.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    // A scissor left on would also clip whatever is cleared or drawn later.
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> expected(static_cast<size_t>(width) * height * 4);
    // The image only refers to the vector's memory, so the device's ReadPixels fills expected
    // directly, at 64 bytes a row.
    ImageReference oracle{kTexFormatRGBA32, width, height, width * 4, expected.data()};
    ASSERT_TRUE(m_Device->ReadPixels(oracle, 0, 0, width, height, 0, 0));
    // Compares the red bytes of rows 0 and 7. Were they equal, the flipped and unflipped checks
    // below could not be told apart by them.
    ASSERT_NE(expected[0], expected[(height - 1) * width * 4]) << "rows differ";

    for (uint32_t flags : {0u, Texture2D::kReadPixelsFlipMask & 1u, 0x100u})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        LogCapture capture;
        Texture2D& texture = MakeLoose<Texture2D>();
        ASSERT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
        texture.ReadPixels(0, 0, 0, width, height, 0, 0, flags);
        EXPECT_TRUE(capture.GetEntries().empty()) << "a render texture is no system frame buffer";
        const uint8_t* level0 = texture.GetTextureData()->GetData();
        for (int32_t y = 0; y < height; ++y)
        {
            // With a flip, row 0 must hold the device's row 7 and row 3 its row 4; without one,
            // the rows correspond directly.
            const int32_t from = (flags & Texture2D::kReadPixelsFlipMask) != 0 ? height - 1 - y : y;
            EXPECT_EQ(0, memcmp(level0 + y * width * 4, expected.data() + from * width * 4, width * 4)) << "row " << y;
        }
        if ((flags & Texture2D::kReadPixelsRebuildMipsMask) != 0)
        {
            // Sized for every level before level 0 is copied in, because CreateMipMap builds the
            // smaller levels in the same buffer. A full chain of 16 x 8 takes (128 + 32 + 8 + 2 +
            // 1) * 4 = 684 bytes.
            std::vector<uint8_t> chain(CalculateImageMipMapSize(width, height, kTexFormatRGBA32, texture.GetMipmapCount()));
            memcpy(chain.data(), expected.data(), expected.size());
            CreateMipMap(chain.data(), width, height, 1, kTexFormatRGBA32, texture.GetMipmapCount());
            EXPECT_EQ(0, memcmp(texture.GetTextureData()->GetData(), chain.data(), chain.size()));
        }
    }
    target.Release();
}

TEST_F(Texture2DGLESDeviceTest, SetPixelsThenApplyDrawsTheWrittenColoursAndApplyUnreadableDropsThePixels)
{
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    std::vector<ColorRGBAf> colors;
    // Red follows the column, green the row, and blue rises with the index, so no two pixels are
    // alike. Pixel 5 has red, green and blue of 1/3 and an alpha of 5/6.
    for (int32_t i = 0; i < 16; ++i)
        colors.push_back(ColorRGBAf((i % 4) / 3.0f, (i / 4) / 3.0f, i / 15.0f, 1.0f - i / 30.0f));
    texture.SetPixels(0, 0, 4, 4, colors.data(), 16, 0, 0);
    texture.Apply(false, false);
    const std::vector<uint8_t> read = m_Readback->Read(NameOf(texture), 0, 4, 4);
    for (int32_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(testing::Message() << "pixel " << i);
        EXPECT_EQ(read[i * 4], FloatToUNorm8(colors[i].r));
        EXPECT_EQ(read[i * 4 + 1], FloatToUNorm8(colors[i].g));
        EXPECT_EQ(read[i * 4 + 2], FloatToUNorm8(colors[i].b));
        EXPECT_EQ(read[i * 4 + 3], FloatToUNorm8(colors[i].a));
    }
    // The second argument makes the texture give up its CPU pixels, after which GetPixels has to
    // fail and log.
    texture.Apply(false, true);
    EXPECT_EQ(texture.GetTextureData(), nullptr);
    EXPECT_FALSE(texture.GetIsReadable());
    LogCapture capture;
    ColorRGBAf out[16];
    EXPECT_FALSE(texture.GetPixels(0, 0, 4, 4, 0, out, 0));
    EXPECT_TRUE(capture.HasEntryContaining("is not readable"));
    EXPECT_EQ(m_Readback->Read(NameOf(texture), 0, 4, 4), read) << "the device texture stays";
}
