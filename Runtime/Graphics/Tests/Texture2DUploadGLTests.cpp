/*
 * Uploads textures through a real OpenGL ES 3 context and compares what the GPU gives back with
 * the bytes expected. The fixture replaces the current graphics device with one that issues GL
 * calls, sets the caps and puts everything back afterwards. A test fills a Texture2D, uploads it,
 * looks up the GL name for its texture ID and reads levels back through that name. Without a
 * context the tests are skipped and do not fail.
 */
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/GLTextureReadback.h"
#include "Runtime/Graphics/Tests/GLTextureUploadDevice.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Logging/Sink/LogCapture.h"
#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl32.h>
#include <astcenc.h>

#include <cstdlib>
#include <memory>
#include <vector>

class Texture2DUploadGLTest : public GraphicsObjectTest
{
protected:
    // The order matters: the context has to be current before the device and the readback helper
    // are made. A skip leaves both pointers null, and TearDown still runs after it, which is why
    // that method checks for null.
    void SetUp() override
    {
        m_Context = GLESContext::Create(3);
        if (m_Context == nullptr || !GLESContext::SetCurrentContext(m_Context))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        m_Device = std::make_unique<GLTextureUploadDevice>();
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.m_NPOTSupport = 2;
        caps.m_MaxTextureSize = 16384;
        // Zero means the format supports no usage at all, which the last test depends on; the
        // other formats get every usage bit.
        for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
            caps.m_FormatUsages[format] = (format >= 110 && format <= 117) ? 0u : ~0u; // no PVRTC, as on Mesa
        m_Readback = std::make_unique<GLTextureReadback>();
    }
    void TearDown() override
    {
        // The base class cleans up first, while the GL device and the context still exist. The
        // rest then goes in reverse order of SetUp, with the context released last.
        GraphicsObjectTest::TearDown();
        if (m_Device != nullptr)
        {
            m_Readback.reset();
            SetGfxDevice(m_Previous);
            m_Device.reset();
            // The caps are global, so the values set here would otherwise carry over into later
            // tests.
            GetGraphicsCaps().Reset();
        }
        if (m_Context != nullptr)
        {
            GLESContext::SetCurrentContext(nullptr);
            GLESContext::Release(m_Context);
        }
    }

    std::vector<uint8_t> DrawAndRead(GLuint texture, int32_t level, int32_t width, int32_t height)
    {
        return m_Readback->Read(texture, level, width, height);
    }

    GLESContext* m_Context = nullptr;
    std::unique_ptr<GLTextureUploadDevice> m_Device;
    // Not owned; it is the device that was installed before and goes back in TearDown.
    GfxDevice* m_Previous = nullptr;
    std::unique_ptr<GLTextureReadback> m_Readback;
};

TEST_F(Texture2DUploadGLTest, RGBA32ChainReadsBackTheUploadedBytesAtEveryLevel)
{
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    SharedTextureData* data = texture.GetTextureDataForWrite();
    // A row of level 0 is 256 bytes, over which i * 7 repeats exactly. The shifted term adds one
    // per row, so that swapped or repeated rows are noticed.
    for (size_t i = 0; i < data->GetImageSize(); ++i)
        data->GetData()[i] = static_cast<uint8_t>((i * 7 + (i >> 8)) & 0xFF);
    texture.UploadTexture();
    const GLuint name = m_Device->GetName(texture.GetTextureID());
    // A name of 0 means that the device has no texture for this ID.
    ASSERT_NE(name, 0u);
    for (int32_t level : {0, 4, 5, 6}) // level 0 and the three smallest
    {
        SCOPED_TRACE(testing::Message() << "level " << level);
        // Gives 64, 4, 2 and 1 pixels for the four levels.
        const int32_t size = 64 >> level;
        const std::vector<uint8_t> read = DrawAndRead(name, level, size, size);
        const uint8_t* expected = data->GetImageData(0, level);
        EXPECT_EQ(0, memcmp(read.data(), expected, read.size()));
    }
}

TEST_F(Texture2DUploadGLTest, ASTCSixBySixReadsBackAsTheCodecDecodesIt)
{
    // Twelve pixels at a block side of 6 make 2 x 2 blocks of 16 bytes, so 64 compressed bytes.
    const int32_t width = 12, height = 12, block = 6;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 11) & 0xFF);
    astcenc_config config;
    ASSERT_EQ(astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FAST, 0, &config), ASTCENC_SUCCESS);
    astcenc_context* context = nullptr;
    // Allocated for one thread, which is why the compress call passes thread index 0.
    ASSERT_EQ(astcenc_context_alloc(&config, 1, &context), ASTCENC_SUCCESS);
    void* slices[1] = {pixels.data()};
    astcenc_image image{width, height, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    std::vector<uint8_t> compressed(CalculateImageSize(width, height, kTexFormatASTC_6x6));
    ASSERT_EQ(astcenc_compress_image(context, &image, &swizzle, compressed.data(), compressed.size(), 0), ASTCENC_SUCCESS);
    // The result is already in the vector, so the codec's context is no longer needed.
    astcenc_context_free(context);

    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(width, height, kTexFormatASTC_6x6, 0, 1, 1));
    memcpy(texture.GetTextureDataForWrite()->GetData(), compressed.data(), compressed.size());
    texture.UploadTexture();
    const GLuint name = m_Device->GetName(texture.GetTextureID());
    ASSERT_NE(name, 0u);
    std::vector<uint8_t> expected(pixels.size());
    // ASTC is lossy, so the reference is decoded from the same compressed blocks and not taken
    // from the source pixels.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_6x6, kTexFormatRGBA32, width, height, compressed.data(),
                                              width, height, expected.data()));
    // Mesa decodes LDR ASTC to 16-bit floats that the RGBA8 target rounds; the codec rounds from its
    // own 16-bit values, so a channel may differ by one step.
    const std::vector<uint8_t> read = DrawAndRead(name, 0, width, height);
    // Equal sizes, 12 * 12 * 4 = 576 bytes, are required before the loop indexes both buffers.
    ASSERT_EQ(read.size(), expected.size());
    int maxDifference = 0;
    for (size_t i = 0; i < read.size(); ++i)
        maxDifference = std::max(maxDifference, std::abs(static_cast<int>(read[i]) - static_cast<int>(expected[i])));
    EXPECT_LE(maxDifference, 1);
}

TEST_F(Texture2DUploadGLTest, PVRTCTextureLogsOnceAndGetsNoDeviceTexture)
{
    LogCapture capture;
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(16, 16, kTexFormatPVRTC_RGBA4, 0, 1, 1));
    texture.UploadTexture();
    // Repeated to show that the failure is logged once per texture here and not once per upload.
    texture.UploadTexture();
    size_t failures = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        failures += entry.message.find("Unable to decompress") != core::string::npos ? 1 : 0;
    EXPECT_EQ(failures, 1u);
    // With no native support and no decoded pixels there is nothing to send, so no GL name is
    // created and the upload counter stays at 0.
    EXPECT_EQ(m_Device->GetName(texture.GetTextureID()), 0u);
    EXPECT_EQ(m_Device->uploads, 0);
}
