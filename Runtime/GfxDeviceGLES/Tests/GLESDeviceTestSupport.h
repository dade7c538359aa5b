#pragma once
// Test support for the device's surfaces, targets and draws: the device started as the player
// starts it on the GL stand-in's context, render textures made through the common layer, and GL
// programs and reads made straight through GL for comparison.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class GLESDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        for (RenderSurfaceHandle& surface : surfaces)
            device->ReleaseRenderSurfaceData(surface);
        if (device != nullptr)
            QUARN_DELETE(device, kMemGfxDevice);
        device = nullptr;
        ForgetGLES3Choice();
    }

    // The device made again from the shell's API choice (a code past OpenGL ES 3's gives the highest
    // level the context offers), once the surfaces made on the one before are released; null when no
    // device was made.
    GfxDeviceGLES* Remake(int32_t selectedAPI)
    {
        if (device != nullptr)
        {
            for (RenderSurfaceHandle& surface : surfaces)
                device->ReleaseRenderSurfaceData(surface);
            QUARN_DELETE(device, kMemGfxDevice);
        }
        surfaces.clear();
        SetSelectedGraphicsAPI(selectedAPI);
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        return device;
    }

    // A colour surface of the graphics format, released with the fixture.
    RenderSurfaceGLES* MakeColor(int32_t width, int32_t height, int32_t format, int32_t samples = 1)
    {
        RenderSurfaceBase* surface = device->AllocRenderSurface(true);
        surface->textureID = samples > 1 ? TextureID() : device->CreateOwnedTextureID();
        surface->width = surface->scaledWidth = static_cast<uint16_t>(width);
        surface->height = surface->scaledHeight = static_cast<uint16_t>(height);
        surface->depth = 1;
        surface->samples = static_cast<uint8_t>(samples);
        surface->dim = kTexDim2D;
        device->CreateRenderColorSurface(surface, static_cast<uint32_t>(format));
        surfaces.push_back(RenderSurfaceHandle(surface));
        return static_cast<RenderSurfaceGLES*>(surface);
    }
    RenderSurfaceGLES* MakeDepth(int32_t width, int32_t height, int32_t format = 92, int32_t samples = 1)
    {
        RenderSurfaceBase* surface = device->AllocRenderSurface(false);
        surface->width = surface->scaledWidth = static_cast<uint16_t>(width);
        surface->height = surface->scaledHeight = static_cast<uint16_t>(height);
        surface->depth = 1;
        surface->samples = static_cast<uint8_t>(samples);
        surface->dim = kTexDim2D;
        device->CreateRenderDepthSurface(surface, format);
        surfaces.push_back(RenderSurfaceHandle(surface));
        return static_cast<RenderSurfaceGLES*>(surface);
    }
    void Target(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t flags = 0)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = color != nullptr ? 1 : 0;
        setup.depth = depth;
        setup.flags = flags;
        device->SetRenderTargetsImpl(setup);
    }
    // A fresh square frame of the size: colour (RGBA8) and depth surfaces as the targets, the viewport
    // over them, the depth state as given, no culling, no blending, cleared to opaque black and depth 1.
    void BeginSquareFrame(int32_t size, bool depthWrite, CompareFunction depthFunc)
    {
        device->InvalidateState();
        Target(MakeColor(size, size, 8), MakeDepth(size, size));
        device->SetViewport(RectInt{0, 0, size, size});
        DepthStateDesc depth;
        depth.depthWrite = depthWrite;
        depth.depthFunc = depthFunc;
        device->SetDepthState(device->CreateDepthState(depth));
        RasterStateDesc raster;
        raster.cullMode = CullMode::Off;
        device->SetRasterState(device->CreateRasterState(raster));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc()));
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }
    // The bound colour 0 through the device, bottom row first, RGBA8.
    std::vector<uint8_t> Read(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = width;
        image.height = height;
        image.rowPitch = width * 4;
        image.data = pixels.data();
        EXPECT_TRUE(device->ReadPixels(image, x, y, width, height, 0, 0));
        return pixels;
    }
    uint32_t Pixel(int32_t x, int32_t y)
    {
        const std::vector<uint8_t> p = Read(x, y, 1, 1);
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }

    GfxDeviceGLES* device = nullptr;
    std::vector<RenderSurfaceHandle> surfaces;
};

// The device at OpenGL ES 3.2, where compute shaders are, on the player's choice of OpenGL ES 3; the
// graphics API choice put back afterwards.
class GLESComputeDeviceTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        m_API = GetSelectedGraphicsAPI();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        SetSelectedGraphicsAPI(6);
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->GetDeviceLevel(), kGfxLevelES32);
    }
    void TearDown() override
    {
        GLESDeviceTest::TearDown();
        SetSelectedGraphicsAPI(m_API);
    }

private:
    int32_t m_API = 0;
};

// A GLSL text of both stages as GL takes one stage: the stage's name defined after the version line.
inline std::string GlslStageText(const char* text, const char* stage)
{
    const std::string all = text;
    const size_t line = all.find('\n') + 1;
    return all.substr(0, line) + "#define " + stage + "\n" + all.substr(line);
}
