#pragma once
// The render-texture tests' fixture on the OpenGL ES device over the GL stand-in's context (Mesa,
// llvmpipe): the device made current as the player makes it, a render texture bound as the target,
// and the device's blocking read-back of the bound target.
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class RenderTextureGLESDeviceTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(m_PlayerDevice.Start(m_SelectedAPI));
        m_Device = m_PlayerDevice.Get();
    }
    void TearDown() override
    {
        GraphicsObjectTest::TearDown();
        m_PlayerDevice.Stop();
        m_Device = nullptr;
    }
    void Bind(const RenderTexture& texture)
    {
        RenderTargetSetup setup;
        setup.color[0] = texture.GetColorSurface().object;
        setup.colorCount = 1;
        setup.depth = texture.GetDepthSurface().object;
        m_Device->SetRenderTargets(setup);
    }
    std::vector<uint8_t> Read(int32_t width, int32_t height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = width;
        image.height = height;
        image.rowPitch = width * 4;
        image.data = pixels.data();
        EXPECT_TRUE(m_Device->ReadPixels(image, 0, 0, width, height, 0, 0));
        return pixels;
    }
    GLuint NameOf(const Texture& texture) const
    {
        return static_cast<GLuint>(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(texture.GetTextureID())));
    }

    PlayerGLESDevice m_PlayerDevice;
    GfxDeviceGLES* m_Device = nullptr;
    // The shell's choice the device starts from: OpenGL ES 3 gives an ES 3.0 context; a code past
    // the shell's gives the highest level the context offers (ES 3.2, with compute, on Mesa).
    int32_t m_SelectedAPI = kSelectedGraphicsAPIOpenGLES3;
};
