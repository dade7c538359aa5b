#include "Classes/Quarn/GlesHelper.h"

#include "PlatformDependent/PlatformDisplay/SurfaceSettings.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <GLES3/gl3.h>

#include <cstring>

namespace GlesHelperCpp
{
GLESSurfaceSupport s_Support;
PresentSinkGLES s_PresentSink = nullptr;

void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteFramebuffers(1, &name);
    name = 0;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteRenderbuffers(1, &name);
    name = 0;
}

// Multisampled storage where samples asks for it, else single-sampled.
void RenderbufferStorage(uint32_t format, int32_t samples, uint32_t width, uint32_t height)
{
    if (samples > 1 && s_Support.msaa)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, static_cast<GLsizei>(width),
                                         static_cast<GLsizei>(height));
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}
} // namespace GlesHelperCpp

void InitRenderingGLES(int api)
{
    QUARN_ASSERT((api == kRenderingAPIOpenGLES2 || api == kRenderingAPIOpenGLES3) &&
                 "api == apiOpenGLES2 || api == apiOpenGLES3");
    // The stand-in's contexts are OpenGL ES 3 contexts whatever the choice: all three are core.
    GlesHelperCpp::s_Support = GLESSurfaceSupport{true, true, true};
}

const GLESSurfaceSupport& GetGLESSurfaceSupport()
{
    return GlesHelperCpp::s_Support;
}

void SetGLESSurfaceSupport(const GLESSurfaceSupport& support)
{
    GlesHelperCpp::s_Support = support;
}

void CreateSystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    DestroySystemRenderingSurfaceGLES(surface);
    ScopedContextGLES scope(surface);
    // A preserved alpha shows what lies behind the layer: transparent white, not opaque black.
    if (surface.layer != nullptr)
    {
        GLESLayer& layer = const_cast<GLESLayer&>(*surface.layer);
        layer.opaque = !SurfacePreservesAlpha();
        const float transparentWhite[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        if (!layer.opaque)
            memcpy(layer.backgroundColor, transparentWhite, sizeof(transparentWhite));
    }
    surface.colorFormat = GL_RGBA8;
    glGenRenderbuffers(1, &surface.systemColorRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    AllocateRenderbufferStorage(surface.context, surface.layer);
    glGenFramebuffers(1, &surface.systemFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.systemFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              surface.systemColorRenderbuffer);
}

void DestroySystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr)
        return;
    ScopedContextGLES scope(surface);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (surface.systemColorRenderbuffer != 0)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
        ReleaseRenderbufferStorage(surface.context);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        GlesHelperCpp::DeleteRenderbuffer(surface.systemColorRenderbuffer);
    }
    // Without a target or multisampled framebuffer the depth buffer hangs on the system one.
    if (surface.targetFramebuffer == 0 && surface.msaaFramebuffer == 0)
        GlesHelperCpp::DeleteRenderbuffer(surface.depthRenderbuffer);
    GlesHelperCpp::DeleteFramebuffer(surface.systemFramebuffer);
}

void CreateRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    DestroyRenderingSurfaceGLES(surface);
    ScopedContextGLES scope(surface);
    if (surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight ||
        surface.useTextureCache != 0)
    {
        GLint previousTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        glGenTextures(1, &surface.targetColorTexture);
        glBindTexture(GL_TEXTURE_2D, surface.targetColorTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(surface.targetWidth),
                     static_cast<GLsizei>(surface.targetHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &surface.targetFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.targetFramebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorTexture, 0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    }
    if (GlesHelperCpp::s_Support.msaa && surface.msaaSamples > 1)
    {
        glGenRenderbuffers(1, &surface.msaaColorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, surface.msaaColorRenderbuffer);
        GlesHelperCpp::RenderbufferStorage(surface.colorFormat, surface.msaaSamples, surface.targetWidth,
                                           surface.targetHeight);
        glGenFramebuffers(1, &surface.msaaFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.msaaFramebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  surface.msaaColorRenderbuffer);
    }
}

void DestroyRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr)
        return;
    ScopedContextGLES scope(surface);
    if (surface.targetColorTexture != 0)
    {
        glDeleteTextures(1, &surface.targetColorTexture);
        surface.targetColorTexture = 0;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    GlesHelperCpp::DeleteFramebuffer(surface.targetFramebuffer);
    GlesHelperCpp::DeleteRenderbuffer(surface.msaaColorRenderbuffer);
    GlesHelperCpp::DeleteFramebuffer(surface.msaaFramebuffer);
}

void CreateSharedDepthbufferGLES(QuarnDisplaySurfaceGLES& surface)
{
    DestroySharedDepthbufferGLES(surface);
    if (surface.disableDepthAndStencil != 0)
        return;
    ScopedContextGLES scope(surface);
    const bool packed = GlesHelperCpp::s_Support.packedDepthStencil;
    surface.depthFormat = packed ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    glGenRenderbuffers(1, &surface.depthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer);
    GlesHelperCpp::RenderbufferStorage(surface.depthFormat, surface.msaaSamples, surface.targetWidth,
                                       surface.targetHeight);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, EngineFramebufferGLES(surface));
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer);
    if (packed)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  surface.depthRenderbuffer);
}

void DestroySharedDepthbufferGLES(QuarnDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr || surface.depthRenderbuffer == 0)
        return;
    ScopedContextGLES scope(surface);
    GlesHelperCpp::DeleteRenderbuffer(surface.depthRenderbuffer);
}

uint32_t EngineFramebufferGLES(const QuarnDisplaySurfaceGLES& surface)
{
    if (surface.msaaFramebuffer != 0)
        return surface.msaaFramebuffer;
    return surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.systemFramebuffer;
}

void PreparePresentGLES(QuarnDisplaySurfaceGLES& surface)
{
    const GLESSurfaceSupport& support = GlesHelperCpp::s_Support;
    ScopedContextGLES scope(surface);
    const GLenum depthAndStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const GLsizei width = static_cast<GLsizei>(surface.targetWidth);
    const GLsizei height = static_cast<GLsizei>(surface.targetHeight);
    const uint32_t resolved = surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.systemFramebuffer;
    if (support.msaa && surface.msaaSamples > 1 && surface.msaaFramebuffer != 0)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, depthAndStencil);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // A target of another size is scaled onto the system buffer.
    if (surface.targetFramebuffer != 0)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.targetFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.systemFramebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, static_cast<GLint>(surface.systemWidth),
                          static_cast<GLint>(surface.systemHeight), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    if (!support.discardFramebuffer)
        return;
    if (surface.msaaFramebuffer != 0)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFramebuffer);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 3, all);
    }
    if (surface.targetFramebuffer != 0)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.targetFramebuffer);
        glInvalidateFramebuffer(GL_DRAW_FRAMEBUFFER, 3, all);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.systemFramebuffer);
    glInvalidateFramebuffer(GL_DRAW_FRAMEBUFFER, 2, depthAndStencil);
}

void PresentGLES(QuarnDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr || surface.systemColorRenderbuffer == 0)
        return;
    ScopedContextGLES scope(surface);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    if (GlesHelperCpp::s_PresentSink != nullptr)
        GlesHelperCpp::s_PresentSink(surface);
}

void SetPresentSinkGLES(PresentSinkGLES sink)
{
    GlesHelperCpp::s_PresentSink = sink;
}

bool ReadSystemColorGLES(const QuarnDisplaySurfaceGLES& surface, std::vector<uint8_t>& rgba)
{
    if (surface.context == nullptr || surface.systemFramebuffer == 0)
        return false;
    ScopedContextGLES scope(surface);
    const size_t width = surface.systemWidth;
    const size_t height = surface.systemHeight;
    std::vector<uint8_t> rows(width * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.systemFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    // GL's rows run bottom up.
    rgba.resize(rows.size());
    const size_t stride = width * 4;
    for (size_t y = 0; y < height; ++y)
        memcpy(rgba.data() + y * stride, rows.data() + (height - 1 - y) * stride, stride);
    return true;
}
