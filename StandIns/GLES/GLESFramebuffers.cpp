/*
 * Small steps over GL's bind-to-edit model: a helper binds the object it works on, then changes,
 * copies or reads it through that binding. The texture helpers put the earlier 2D binding back,
 * while the renderbuffer and framebuffer helpers leave theirs changed. GLESBindingScope is the
 * counterpart for those: constructed before such work, it restores the three bindings when it
 * ends. Nothing here switches contexts, so names belong to whatever context the caller made
 * current.
 */
#include "StandIns/GLES/GLESFramebuffers.h"

#include <GLES3/gl3.h>

#include <cstring>

// The name is taken by reference and cleared, so a second call with the same variable does nothing
// and cannot delete a newer object that GL gave the same number.
void GLESDeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteFramebuffers(1, &name);
    name = 0;
}

void GLESDeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteRenderbuffers(1, &name);
    name = 0;
}

void GLESDeleteTexture(uint32_t& name)
{
    if (name != 0)
        glDeleteTextures(1, &name);
    name = 0;
}

// Relies on GLESMakeEmptyRenderbuffer leaving the new name bound, since the storage calls act on
// the bound renderbuffer. A sample count of 1, 0 or below gives ordinary single-sampled storage.
uint32_t GLESMakeRenderbuffer(uint32_t format, int32_t samples, uint32_t width, uint32_t height)
{
    const uint32_t name = GLESMakeEmptyRenderbuffer();
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, static_cast<GLsizei>(width),
                                         static_cast<GLsizei>(height));
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    return name;
}

uint32_t GLESMakeEmptyRenderbuffer()
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    return name;
}

void GLESBindRenderbuffer(uint32_t name)
{
    glBindRenderbuffer(GL_RENDERBUFFER, name);
}

namespace GLESFramebuffersCpp
{
void SetLinearClampOnBound()
{
    // GL's default minifying filter reads mipmaps; a texture with level 0 alone would be
    // incomplete under it and would not sample its contents.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
} // namespace GLESFramebuffersCpp

// The binding saved and restored is that of the active texture unit; other units are not touched.
void GLESSetTextureLinearClamp(uint32_t texture)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLESFramebuffersCpp::SetLinearClampOnBound();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

uint32_t GLESMakeTargetTexture(uint32_t width, uint32_t height)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    GLESFramebuffersCpp::SetLinearClampOnBound();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return name;
}

// Binds only the draw target, so the read framebuffer stays as it was.
uint32_t GLESMakeFramebufferWithColorRenderbuffer(uint32_t renderbuffer)
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    return name;
}

uint32_t GLESMakeFramebufferWithColorTexture(uint32_t texture)
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return name;
}

// Depth and stencil are attached separately so that a depth-only format can be used. With stencil
// false, a stencil attachment made earlier stays in place.
void GLESAttachDepth(uint32_t framebuffer, uint32_t renderbuffer, bool stencil)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    if (stencil)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
}

void GLESBindDrawFramebuffer(uint32_t framebuffer)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

void GLESUnbindFramebuffers()
{
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Both framebuffers stay bound afterwards, from for reading and to for drawing.
void GLESResolve(uint32_t from, uint32_t to, uint32_t width, uint32_t height)
{
    const GLenum depthAndStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // Only colour is copied below, so the samples' depth and stencil can be dropped first, which
    // spares a tiled GPU from storing them.
    glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, depthAndStencil);
    // OpenGL ES resolves a multisampled source only between identical rectangles, hence one size
    // for both sides.
    glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0, static_cast<GLint>(width),
                      static_cast<GLint>(height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// The source has to be single-sampled, as OpenGL ES does not scale while resolving: a multisampled
// surface goes through GLESResolve first. GL_LINEAR is allowed because the mask holds colour
// alone; a blit with depth or stencil accepts only GL_NEAREST.
void GLESCopyScaled(uint32_t from, uint32_t fromWidth, uint32_t fromHeight, uint32_t to, uint32_t toWidth,
                    uint32_t toHeight)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, static_cast<GLint>(fromWidth), static_cast<GLint>(fromHeight), 0, 0,
                      static_cast<GLint>(toWidth), static_cast<GLint>(toHeight), GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void GLESInvalidate(uint32_t framebuffer, bool color)
{
    // Colour stands last so that the count alone selects it: 2 covers depth and stencil, 3 adds
    // colour.
    const GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT, GL_COLOR_ATTACHMENT0};
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glInvalidateFramebuffer(GL_DRAW_FRAMEBUFFER, color ? 3 : 2, attachments);
}

void GLESFinish()
{
    glFinish();
}

void GLESReadFramebuffer(uint32_t framebuffer, uint32_t width, uint32_t height, std::vector<uint8_t>& rgba)
{
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> rows(stride * height);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows must be packed without padding to match stride. At width 3 a row is 12 bytes, but a
    // caller's alignment of 8 would space rows 16 bytes apart and overrun the buffer. The caller's
    // value is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // GL's rows run bottom up.
    rgba.resize(rows.size());
    // With height 3, output rows 0, 1 and 2 come from GL rows 2, 1 and 0. A height of 0 skips the
    // loop and leaves rgba empty.
    for (size_t y = 0; y < height; ++y)
        memcpy(rgba.data() + y * stride, rows.data() + (height - 1 - y) * stride, stride);
}

// The bindings are read from the current context, so the same context has to be current again when
// the scope ends.
GLESBindingScope::GLESBindingScope()
{
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_Draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_Read);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_Renderbuffer);
}

GLESBindingScope::~GLESBindingScope()
{
    // A binding whose object the scope's work deleted (a rebuilt surface's) is left unbound: binding
    // a deleted name is an error.
    const GLuint draw = m_Draw != 0 && glIsFramebuffer(static_cast<GLuint>(m_Draw)) ? static_cast<GLuint>(m_Draw) : 0;
    const GLuint read = m_Read != 0 && glIsFramebuffer(static_cast<GLuint>(m_Read)) ? static_cast<GLuint>(m_Read) : 0;
    const GLuint renderbuffer = m_Renderbuffer != 0 && glIsRenderbuffer(static_cast<GLuint>(m_Renderbuffer))
                                    ? static_cast<GLuint>(m_Renderbuffer)
                                    : 0;
    // Draw and read are restored one by one, because binding GL_FRAMEBUFFER would set both to the
    // same object.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
}
