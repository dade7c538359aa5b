#pragma once
// The render-texture tests' fixture on the OpenGL ES device: a render texture bound as the target, and
// the device's blocking read-back of the bound target.
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/GLESDeviceGraphicsTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class RenderTextureGLESDeviceTest : public GLESDeviceGraphicsTest
{
protected:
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
};
