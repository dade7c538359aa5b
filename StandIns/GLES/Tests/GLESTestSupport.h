#pragma once
// Renders one clear colour into a 4 x 4 framebuffer object of the current context and reads a
// pixel back: proof that a context is current and really draws (llvmpipe on this host).
#include <GLES3/gl3.h>

#include <cstdint>

// Binds a fresh 4 x 4 framebuffer object, runs clear (whatever clears the bound framebuffer), reads
// the pixel at (1, 2) and deletes the framebuffer again; 0xDEADBEEF when it cannot be made.
template <class Clear> uint32_t ReadPixelAfterClear(Clear clear)
{
    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    uint32_t pixel = 0xDEADBEEF;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glViewport(0, 0, 4, 4);
        clear();
        glReadPixels(1, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &framebuffer);
    return pixel;
}

inline uint32_t ClearAndReadPixel(float r, float g, float b, float a)
{
    return ReadPixelAfterClear(
        [&]
        {
            glClearColor(r, g, b, a);
            glClear(GL_COLOR_BUFFER_BIT);
        });
}
