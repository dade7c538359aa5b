/*
 * Builds and tears down a display's off-screen surface: a context in the caller's share group, a
 * colour and a depth/stencil renderbuffer, and a framebuffer that joins them. Both directions run
 * their GL calls through WithContextCurrent, so the thread gets its earlier context back.
 * m_HasSurface says whether m_Surface is in use: InitRendering returns early while it is set and
 * DestroyRendering while it is clear, so a destroyed surface can be built again.
 */
#include "StandIns/GLES/GLESDisplay.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl3.h>

namespace GLESDisplayCpp
{
// Runs the calls with the context current on this thread, then gives the thread its context back.
template <class Calls> void WithContextCurrent(GLESContext* context, Calls&& calls)
{
    GLESContext* previous = GLESContext::GetCurrentContext();
    // Without the switch the calls would make or delete names in whichever context the thread
    // already had, so they are skipped.
    if (!GLESContext::SetCurrentContext(context))
        return;
    calls();
    GLESContext::SetCurrentContext(previous);
}
} // namespace GLESDisplayCpp

// Storage of 0 by 0 gives up the pixels but keeps the renderbuffer's name, which can be given
// storage again later.
void GLESAllocateLayerStorage(const GLESLayer* layer)
{
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, layer != nullptr ? layer->width : 0,
                          layer != nullptr ? layer->height : 0);
}

GLESDisplay::~GLESDisplay()
{
    DestroyRendering();
}

void GLESDisplay::InitRendering(GLESContext* selectionContext)
{
    if (m_HasSurface || selectionContext == nullptr)
        return;
    GLESContext* context = GLESContext::Create(selectionContext->GetAPI(), selectionContext);
    if (context == nullptr)
        return; // logged by Create; the device start-up then finds no surface context
    m_Surface.context = context;
    m_Surface.width = m_Width;
    m_Surface.height = m_Height;
    GLESSurface& surface = m_Surface;
    // Framebuffer objects are not shared within a share group, unlike renderbuffers, so this one
    // has to be made in the context that will draw with it.
    GLESDisplayCpp::WithContextCurrent(context, [&surface]() {
        GLESLayer layer;
        layer.width = surface.width;
        layer.height = surface.height;
        glGenRenderbuffers(1, &surface.colorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, surface.colorRenderbuffer);
        GLESAllocateLayerStorage(&layer);
        glGenRenderbuffers(1, &surface.depthRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, surface.width, surface.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &surface.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.colorRenderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  surface.depthRenderbuffer);
        // Left bound: the device's start-up takes it as the back buffer.
    });
    m_HasSurface = true;
}

void GLESDisplay::DestroyRendering()
{
    if (!m_HasSurface)
        return;
    GLESSurface& surface = m_Surface;
    // The framebuffer's name means something only in the surface's own context, so the deletes run
    // there and before that context is released.
    GLESDisplayCpp::WithContextCurrent(surface.context, [&surface]() {
        glDeleteFramebuffers(1, &surface.framebuffer);
        glDeleteRenderbuffers(1, &surface.colorRenderbuffer);
        glDeleteRenderbuffers(1, &surface.depthRenderbuffer);
    });
    GLESContext::Release(m_Surface.context);
    m_Surface = GLESSurface();
    m_HasSurface = false;
}

GLESDisplay& GetMainDisplay()
{
    // Never destroyed: its context may be current on some thread at exit.
    static GLESDisplay* s_Main = QUARN_NEW_ARGS(GLESDisplay, kMemGfxDevice, 1280, 720);
    return *s_Main;
}
