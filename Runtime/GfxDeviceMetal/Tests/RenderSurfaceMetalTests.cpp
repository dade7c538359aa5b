#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32_t kRGBA8 = 8;      // graphics format R8G8B8A8_UNorm
constexpr int32_t kDepthKindStencil = 2;
constexpr int32_t kDepth24Stencil8 = 92;
} // namespace

class MetalSurfaceTest : public MetalFrameTest
{
protected:
    RenderSurfaceMetal* Surface(bool color, uint32_t samples, uint32_t flags)
    {
        auto* surface = static_cast<RenderSurfaceMetal*>(device->AllocRenderSurface(color));
        surface->width = surface->scaledWidth = 128;
        surface->height = surface->scaledHeight = 64;
        surface->depth = 1;
        surface->samples = static_cast<uint8_t>(samples);
        surface->dim = kTexDim2D;
        surface->flags = flags;
        m_Made.push_back(surface);
        return surface;
    }
    void TearDown() override
    {
        for (RenderSurfaceMetal* surface : m_Made)
        {
            device->DestroyRenderSurface(surface);
            device->DeallocRenderSurface(surface);
        }
        MetalFrameTest::TearDown();
    }

private:
    std::vector<RenderSurfaceMetal*> m_Made;
};

TEST_F(MetalSurfaceTest, ColourSurfacesGetTheirTexturesByTheSamplesAndFlagsTheyAskFor)
{
    struct Case
    {
        const char* name;
        uint32_t samples, flags;
        uint32_t mainSamples;
        MTLTextureType mainType;
        MTLStorageMode mainStorage;
        bool hasTexture, hasResolve;
    };
    const Case cases[] = {
        {"single", 1, 0, 1, MTLTextureType::Type2D, MTLStorageMode::Private, true, false},
        {"4x MSAA", 4, 0, 4, MTLTextureType::Type2DMultisample, MTLStorageMode::Private, true, true},
        {"8 becomes 4", 8, 0, 4, MTLTextureType::Type2DMultisample, MTLStorageMode::Private, true, true},
        {"unsupported 3 becomes 4", 3, 0, 4, MTLTextureType::Type2DMultisample, MTLStorageMode::Private, true, true},
        {"memoryless", 4, kSurfaceMemoryless, 4, MTLTextureType::Type2DMultisample, MTLStorageMode::Memoryless, true,
         true},
        {"no storage", 4, kMetalSurfaceNoStorage, 4, MTLTextureType::Type2D, MTLStorageMode::Private, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceMetal* surface = Surface(true, c.samples, c.flags);
        const bool created = device->CreateRenderColorSurface(surface, kRGBA8);
        EXPECT_TRUE(created);
        EXPECT_EQ(surface->samples, c.mainSamples);
        EXPECT_EQ(surface->colorFormat, kRGBA8);
        EXPECT_EQ(surface->width, 128);
        ASSERT_EQ(surface->texture != nullptr, c.hasTexture);
        ASSERT_EQ(surface->resolvedTexture != nullptr, c.hasResolve);
        if (c.hasTexture)
        {
            const MTLTextureDescriptorFields& main = surface->texture->descriptor();
            EXPECT_EQ(main.sampleCount, c.mainSamples);
            EXPECT_EQ(main.textureType, c.mainType);
            EXPECT_EQ(main.storageMode, c.mainStorage);
            EXPECT_EQ(main.usage, 5u); // shader read and render target
            EXPECT_EQ(main.width, 128u);
            EXPECT_EQ(GetSurfacePixelFormat(surface), static_cast<uint32_t>(MTLPixelFormatRGBA8Unorm));
        }
        else
            EXPECT_EQ(GetSurfacePixelFormat(surface), 0u);
        if (c.hasResolve)
        {
            const MTLTextureDescriptorFields& resolve = surface->resolvedTexture->descriptor();
            EXPECT_EQ(resolve.sampleCount, 1u);
            EXPECT_EQ(resolve.textureType, MTLTextureType::Type2D);
            EXPECT_EQ(resolve.storageMode, MTLStorageMode::Private); // the contents outlive the pass
        }
    }
}

TEST_F(MetalSurfaceTest, AResolveTextureIsLabelledAfterItsMainTexture)
{
    RenderSurfaceMetal* surface = Surface(true, 4, 0);
    ASSERT_TRUE(device->CreateRenderColorSurface(surface, kRGBA8));
    surface->texture->label = "Bloom";
    MTLTextureDescriptor descriptor;
    descriptor.sampleCount = 4;
    descriptor.textureType = MTLTextureType::Type2DMultisample;
    MTLTexture* resolve = CreateSurfaceResolveTexture(descriptor, surface->texture);
    ASSERT_NE(resolve, nullptr);
    EXPECT_EQ(resolve->label, "Bloom resolved");
    MTLRelease(resolve);
    MTLTexture* unlabelled = CreateSurfaceResolveTexture(descriptor, nullptr);
    EXPECT_TRUE(unlabelled->label.empty());
    MTLRelease(unlabelled);
}

TEST_F(MetalSurfaceTest, DepthWithStencilWithoutFormat92UsesFormat94AndSharesItAsTheStencilTexture)
{
    ASSERT_FALSE(GetGraphicsCaps().IsFormatSupported(kDepth24Stencil8, kFormatUsageRender, kFormatNoFallback));
    for (uint32_t samples : {1u, 4u})
    {
        SCOPED_TRACE(samples);
        RenderSurfaceMetal* surface = Surface(false, samples, 0);
        ASSERT_TRUE(device->CreateRenderDepthSurface(surface, kDepthKindStencil));
        ASSERT_NE(surface->texture, nullptr);
        EXPECT_EQ(surface->texture->pixelFormat(), MTLPixelFormatDepth32Float_Stencil8);
        EXPECT_EQ(surface->stencilTexture, surface->texture);
        EXPECT_EQ(surface->depthKind, kDepthKindStencil);
        EXPECT_EQ(surface->resolvedTexture != nullptr, samples > 1);
        EXPECT_EQ(surface->stencilResolvedTexture, surface->resolvedTexture);
    }
    RenderSurfaceMetal* bare = Surface(false, 1, kMetalSurfaceNoStorage);
    ASSERT_TRUE(device->CreateRenderDepthSurface(bare, kDepthKindStencil));
    EXPECT_EQ(bare->texture, nullptr);
    EXPECT_EQ(bare->depthKind, kDepthKindStencil);
}

TEST_F(MetalSurfaceTest, DestroyingASurfaceDropsItsTexturesOnce)
{
    const size_t live = MTLLiveObjectCount();
    RenderSurfaceMetal* surface = Surface(false, 4, 0);
    ASSERT_TRUE(device->CreateRenderDepthSurface(surface, kDepthKindStencil));
    EXPECT_GT(MTLLiveObjectCount(), live);
    device->DestroyRenderSurface(surface);
    EXPECT_EQ(surface->texture, nullptr);
    EXPECT_EQ(surface->stencilTexture, nullptr);
    EXPECT_EQ(MTLLiveObjectCount(), live);
}
