// Dynamic resolution on the OpenGL ES device: a render texture's scalable surfaces, registered
// with the process's scalable buffer manager at creation, are stored again at the scaled size when
// the factors change (the texture and the renderbuffer as GL reports them, a clear read back at that
// size, the active target kept across the change) and at their own size when the factors return
// to 1.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <GLES3/gl32.h>

namespace ScalableSurfacesGLESTestsLocal
{
constexpr int32_t kSurfaceRGBA8 = 8;
constexpr int32_t kDepth24Stencil8 = 92;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;

class ScalableSurfacesGLESTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        if (device != nullptr)
            SetGfxDevice(device);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            GetScalableBufferManager().ResizeBuffers(1.0f, 1.0f);
            Target(nullptr, nullptr);
        }
        for (RenderSurfaceHandle& surface : surfaces)
            device->ReleaseRenderSurfaceData(surface);
        surfaces.clear();
        SetGfxDevice(nullptr);
        GLESDeviceTest::TearDown();
    }

    // The colour and depth surfaces a scalable render texture makes through the common layer.
    void MakeScalableRenderTexture(int32_t size)
    {
        color = device
                    ->CreateColorRenderSurfaceWithFormat(device->CreateOwnedTextureID(), size, size, 1, 1, -1,
                                                         kTexDim2D, kSurfaceRGBA8, kSurfaceDynamicallyScalable)
                    .object;
        depth = device
                    ->CreateDepthRenderSurface(TextureID(), size, size, 1, 1, kTexDim2D, kDepth24Stencil8,
                                               kSurfaceDynamicallyScalable)
                    .object;
        surfaces.push_back(RenderSurfaceHandle(color));
        surfaces.push_back(RenderSurfaceHandle(depth));
    }
    // The sizes GL gives the colour texture and the depth renderbuffer.
    void ExpectStored(int32_t size)
    {
        const TextureRecordGLES* record = TextureIdMapGLES::Find(color->textureID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->width, size);
        EXPECT_EQ(record->height, size);
        GLint width = 0;
        GLint height = 0;
        glBindTexture(GL_TEXTURE_2D, record->name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        const uint32_t renderbuffer = static_cast<RenderSurfaceGLES*>(depth)->renderbuffer;
        ASSERT_NE(renderbuffer, 0u);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
    }
    // Every pixel of a size x size read of the bound colour surface, as 0xRRGGBBAA.
    bool AllPixelsAre(int32_t size, uint32_t rgba)
    {
        const std::vector<uint8_t> pixels = Read(0, 0, size, size);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            const uint32_t pixel = (uint32_t{pixels[i]} << 24) | (uint32_t{pixels[i + 1]} << 16) |
                                   (uint32_t{pixels[i + 2]} << 8) | pixels[i + 3];
            if (pixel != rgba)
                return false;
        }
        return !pixels.empty();
    }

    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};

TEST_F(ScalableSurfacesGLESTest, HalfFactorsStoreARegisteredRenderTextureAtHalfSizeAndOneRestoresIt)
{
    MakeScalableRenderTexture(256);
    ScalableBufferManager& manager = GetScalableBufferManager();
    ASSERT_TRUE(manager.IsRegistered(color));
    ASSERT_TRUE(manager.IsRegistered(depth));
    Target(color, depth);
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);

    // Resized while it is the active target: the next clear lands on the new storage.
    manager.ResizeBuffers(0.5f, 0.5f);
    for (const RenderSurfaceBase* surface : {color, depth})
    {
        EXPECT_EQ(surface->width, 256);
        EXPECT_EQ(surface->height, 256);
        EXPECT_EQ(surface->scaledWidth, 128);
        EXPECT_EQ(surface->scaledHeight, 128);
    }
    ExpectStored(128);
    device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_TRUE(AllPixelsAre(128, kRed));
    {
        LogCapture capture;
        std::vector<uint8_t> untouched(4, 0xEE);
        ImageReference past{kTexFormatRGBA32, 1, 1, 4, untouched.data()};
        EXPECT_FALSE(device->ReadPixels(past, 128, 0, 1, 1, 0, 0));
        EXPECT_TRUE(capture.HasEntryContaining("Trying to read pixels out of bounds"));
    }

    manager.ResizeBuffers(1.0f, 1.0f);
    EXPECT_EQ(color->scaledWidth, 256);
    EXPECT_EQ(depth->scaledHeight, 256);
    ExpectStored(256);
    Target(color, depth);
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_TRUE(AllPixelsAre(256, kGreen));
    EXPECT_TRUE(device->GetApi().CheckErrors("scaled surfaces", __FILE__, __LINE__));
}

TEST_F(ScalableSurfacesGLESTest, ASurfaceMadeWhileScaledIsStoredScaledAndOddSizesRoundUp)
{
    ScalableBufferManager& manager = GetScalableBufferManager();
    manager.ResizeBuffers(0.5f, 0.25f);
    MakeScalableRenderTexture(101);
    EXPECT_EQ(color->scaledWidth, 51);
    EXPECT_EQ(color->scaledHeight, 26);
    EXPECT_EQ(depth->scaledWidth, 51);
    Target(color, depth);
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    const std::vector<uint8_t> corner = Read(50, 25, 1, 1);
    EXPECT_EQ(corner, (std::vector<uint8_t>{255, 0, 0, 255}));

    // A surface without the scalable flag is not registered and keeps its storage.
    RenderSurfaceGLES* fixed = MakeColor(64, 64, kSurfaceRGBA8);
    device->SetRenderSurfaceScale(fixed, 0.5f, 0.5f);
    EXPECT_EQ(fixed->scaledWidth, 64);
    EXPECT_EQ(TextureIdMapGLES::Find(fixed->textureID)->width, 64);
    EXPECT_TRUE(device->GetApi().CheckErrors("scaled surfaces", __FILE__, __LINE__));
}
} // namespace ScalableSurfacesGLESTestsLocal
