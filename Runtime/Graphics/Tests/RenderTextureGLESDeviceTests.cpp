// Render textures on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a clear
// rendered into one and read back through the device, its GL objects gone after release, a second
// creation at a new size, the clear of the current target after SetActive, a copy into a new texture
// and a draw through a direct bind kept through its first activation, and a pooled temporary texture
// keeping its surfaces across hand-outs.
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/Graphics/RenderTargets.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfaceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Tests/RenderTextureGLESDeviceTest.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <GLES3/gl32.h>

#include <vector>

TEST_F(RenderTextureGLESDeviceTest, ClearReadBackReleaseAndCreateAgainAtANewSize)
{
    RenderTexture& texture = MakeLoose<RenderTexture>();
    texture.SetWidth(64);
    texture.SetHeight(32);
    LogCapture capture;
    ASSERT_TRUE(texture.Create());
    EXPECT_TRUE(capture.GetEntries().empty());
    ASSERT_TRUE(texture.GetColorSurface().IsValid());
    Bind(texture);
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    const std::vector<uint8_t> pixels = Read(64, 32);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(pixels[i], 0x33) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 1], 0x66);
        ASSERT_EQ(pixels[i + 2], 0x99);
        ASSERT_EQ(pixels[i + 3], 0xFF);
    }
    const GLuint colorName = NameOf(texture);
    ASSERT_NE(colorName, 0u);
    EXPECT_TRUE(glIsTexture(colorName));
    const GLuint depthBuffer = static_cast<RenderSurfaceGLES*>(texture.GetDepthSurface().object)->renderbuffer;

    texture.Release();
    EXPECT_EQ(capture.GetEntries().size(), 1u) << "the release of the active texture warns";
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_FALSE(glIsTexture(colorName));
    if (depthBuffer != 0)
    {
        EXPECT_FALSE(glIsRenderbuffer(depthBuffer));
    }
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    texture.SetWidth(128);
    texture.SetHeight(16);
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(texture.GetColorSurface().object->width, 128);
    Bind(texture);
    m_Device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    const std::vector<uint8_t> second = Read(128, 16);
    EXPECT_EQ(second[(128 * 16 - 1) * 4], 0xFF);
    EXPECT_EQ(second[(128 * 16 - 1) * 4 + 1], 0x00);
    texture.Release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The clear of the current target through the device path: made active by SetActive, cleared by
// BlitToCurrentTarget, the colour read back through the device and the depth through GL.
TEST_F(RenderTextureGLESDeviceTest, BlitToCurrentTargetClearsTheActiveTextureColourAndDepth)
{
    RenderTexture& texture = MakeLoose<RenderTexture>();
    texture.SetWidth(16);
    texture.SetHeight(8);
    texture.SetDepthFormat(kRTDepth24);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    ASSERT_TRUE(texture.IsCreated()) << "SetActive creates";
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    EXPECT_EQ(m_Device->GetViewport(), (RectInt{0, 0, 16, 8}));

    BlitToCurrentTarget(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1.0f, 0.0f, 0.2f, 0.6f), 0, 0.25f);
    const std::vector<uint8_t> pixels = Read(16, 8);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(pixels[i], 0xFF) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 1], 0x00);
        ASSERT_EQ(pixels[i + 2], 0x33);
        ASSERT_EQ(pixels[i + 3], 0x99);
    }
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    ASSERT_NE(drawFramebuffer, 0) << "the texture's framebuffer is bound";
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    // The 24-bit depth with 8 stencil bits below it (GL_NV_read_depth_stencil).
    GLuint packed = 0;
    glReadPixels(3, 2, 1, 1, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, &packed);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const double depth = static_cast<double>(packed >> 8) / ((1 << 24) - 1);
    EXPECT_NEAR(depth, 0.25, 1.0 / ((1 << 24) - 1)) << "within one step of 24-bit depth";

    // Back to the back buffer: nothing active, the texture stays as it was.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

// A new render texture that a copy fills before its first activation keeps the copied texels: its
// creation's "don't care" load must not discard (on this device: clear) them when it becomes the
// target, whether the whole texture, an element or a region was copied.
TEST_F(RenderTextureGLESDeviceTest, ACopyIntoANewTextureSurvivesItsFirstActivation)
{
    RenderTexture& source = MakeLoose<RenderTexture>();
    source.SetWidth(16);
    source.SetHeight(8);
    ASSERT_TRUE(RenderTexture::SetActive(&source));
    m_Device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    const struct
    {
        const char* name;
        bool (*copy)(Texture& from, Texture& to);
    } cases[] = {
        {"whole", [](Texture& from, Texture& to) { return CopyTexture(&from, &to); }},
        {"element", [](Texture& from, Texture& to) { return CopyTexture(&from, 0, &to, 0); }},
        {"region", [](Texture& from, Texture& to) { return CopyTexture(&from, 0, 0, 0, 0, 16, 8, &to, 0, 0, 0, 0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture& copy = MakeLoose<RenderTexture>();
        copy.SetWidth(16);
        copy.SetHeight(8);
        ASSERT_TRUE(copy.Create());
        ASSERT_TRUE(c.copy(source, copy));
        ASSERT_TRUE(RenderTexture::SetActive(&copy));
        const std::vector<uint8_t> pixels = Read(16, 8);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            ASSERT_EQ(pixels[i], 0xFF) << "pixel " << i / 4;
            ASSERT_EQ(pixels[i + 1], 0x00);
            ASSERT_EQ(pixels[i + 3], 0xFF);
        }
    }
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
}

// A new render texture drawn into through a direct bind of its surfaces (the device's SetRenderTargets)
// before its first activation keeps what was drawn: the bind took its creation's "don't care" load,
// so the activation after it loads the texels instead of discarding (on this device: clearing) them.
TEST_F(RenderTextureGLESDeviceTest, ADirectBindBeforeTheFirstActivationKeepsWhatWasDrawn)
{
    RenderTexture& texture = MakeLoose<RenderTexture>();
    texture.SetWidth(16);
    texture.SetHeight(8);
    ASSERT_TRUE(texture.Create());
    RenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = texture.GetColorSurface().object;
    setup.depth = texture.GetDepthSurface().object;
    m_Device->SetRenderTargets(setup);
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Another target in between, so that the activation binds the texture anew.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    const std::vector<uint8_t> pixels = Read(16, 8);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(pixels[i], 0x00) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 1], 0xFF);
        ASSERT_EQ(pixels[i + 3], 0xFF);
    }
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
}

// A pooled temporary texture keeps its GL surfaces across hand-outs: 100 frames of take, draw, read
// back and release keep the same GL texture and depth renderbuffer and no further render texture,
// and a collection with threshold 0 deletes both and takes the live count back to the start.
TEST_F(RenderTextureGLESDeviceTest, PooledTemporaryKeepsItsSurfacesWhenTakenAndReleasedEveryFrame)
{
    MemoryPool texturePool(kMemTexture, "test texture entries", sizeof(TemporaryTextureEntry), 1536);
    MemoryPool bufferPool(kMemGfxDevice, "test buffer entries", sizeof(RenderBufferManager::Buffers::BufferEntry),
                          2048);
    RenderBufferManager pool(texturePool, bufferPool);
    const size_t liveBefore = RenderTexture::GetLiveCount();
    RenderTexture* first = nullptr;
    GLuint colorName = 0;
    GLuint depthBuffer = 0;
    for (int frame = 0; frame < 100; ++frame)
    {
        RenderTextureDescriptor desc;
        desc.width = 32;
        desc.height = 16;
        RenderTexture* texture = pool.GetTempBuffer(desc);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(texture->IsCreated());
        if (frame == 0)
        {
            first = texture;
            colorName = NameOf(*texture);
            depthBuffer = static_cast<RenderSurfaceGLES*>(texture->GetDepthSurface().object)->renderbuffer;
            ASSERT_NE(colorName, 0u);
        }
        ASSERT_EQ(texture, first) << "frame " << frame;
        ASSERT_EQ(NameOf(*texture), colorName) << "frame " << frame;
        ASSERT_EQ(static_cast<RenderSurfaceGLES*>(texture->GetDepthSurface().object)->renderbuffer, depthBuffer);
        ASSERT_EQ(RenderTexture::GetLiveCount(), liveBefore + 1) << "frame " << frame;
        Bind(*texture);
        const float shade = static_cast<float>(frame % 2);
        m_Device->Clear(kGfxClearAll, ColorRGBAf(shade, 0.0f, 1.0f - shade, 1.0f), 1.0f, 0);
        const std::vector<uint8_t> pixels = Read(32, 16);
        ASSERT_EQ(pixels[0], frame % 2 == 0 ? 0x00 : 0xFF) << "frame " << frame;
        ASSERT_EQ(pixels[2], frame % 2 == 0 ? 0xFF : 0x00) << "frame " << frame;
        RenderTexture::SetActive(nullptr);
        pool.ReleaseTempBuffer(texture);
        pool.GarbageCollect(RenderBufferManager::kFrameCollectionThreshold);
    }
    EXPECT_EQ(pool.GetCreatedTextureCount(), 1u);
    EXPECT_TRUE(glIsTexture(colorName));
    pool.GarbageCollect(0);
    EXPECT_EQ(pool.GetFreeTextureCount(), 0u);
    EXPECT_EQ(RenderTexture::GetLiveCount(), liveBefore);
    EXPECT_FALSE(glIsTexture(colorName));
    if (depthBuffer != 0)
    {
        EXPECT_FALSE(glIsRenderbuffer(depthBuffer));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
