#pragma once
// Test support for the device's surfaces, targets and draws: the device started as the player
// starts it on the GL stand-in's context, render textures made through the common layer, and GL
// programs and reads made straight through GL for comparison.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESProbeSupport.h"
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

// A GL program linked straight through GL; 0 when either text fails.
inline uint32_t LinkRawProgramGLES(const char* vertex, const char* fragment, const char* attribute0 = "position",
                                   const char* attribute1 = "color")
{
    auto compile = [](GLenum stage, const char* text) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        return ok != 0 ? shader : 0u;
    };
    const GLuint v = compile(GL_VERTEX_SHADER, vertex);
    const GLuint f = compile(GL_FRAGMENT_SHADER, fragment);
    if (v == 0 || f == 0)
        return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glBindAttribLocation(program, 0, attribute0);
    glBindAttribLocation(program, 1, attribute1);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0)
    {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A GLSL text of both stages as GL takes one stage: the stage's name defined after the version line.
inline std::string GlslStageText(const char* text, const char* stage)
{
    const std::string all = text;
    const size_t line = all.find('\n') + 1;
    return all.substr(0, line) + "#define " + stage + "\n" + all.substr(line);
}

// A square RGBA8 texture with a depth-stencil buffer behind a framebuffer, made straight through GL
// and bound while it lives; Clear sets the fixed state the device tests draw with (no scissor,
// culling or blending, depth test less-or-equal) and clears to (0.2, 0.4, 0.6, 1) and depth 1.
class RawTargetGLES
{
public:
    explicit RawTargetGLES(int32_t size) : m_Size(size)
    {
        glGenTextures(1, &m_Color);
        glBindTexture(GL_TEXTURE_2D, m_Color);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size, size);
        glGenRenderbuffers(1, &m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size, size);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
    }
    ~RawTargetGLES()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(1, &m_Depth);
        glDeleteTextures(1, &m_Color);
    }
    RawTargetGLES(const RawTargetGLES&) = delete;
    RawTargetGLES& operator=(const RawTargetGLES&) = delete;

    void Clear()
    {
        glViewport(0, 0, m_Size, m_Size);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    // Bottom row first.
    std::vector<uint8_t> Read() const
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(m_Size) * m_Size * 4);
        glReadPixels(0, 0, m_Size, m_Size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    int32_t m_Size;
    GLuint m_Color = 0;
    GLuint m_Depth = 0;
    GLuint m_Framebuffer = 0;
};
