#pragma once
// Stands in for the platform's display connection (the main screen's DisplayConnection) as far as
// its OpenGL ES surface goes: InitRendering makes the surface once, with its own context in the
// share group of the rendering-API selection context. The surface has no layer behind it here:
// it is its context, its size and a back-buffer framebuffer object in that context (the
// surfaceless context has no window framebuffer), with RGBA8 colour and depth 24 / stencil 8
// renderbuffers of the display's size. Left out: Metal surfaces, other displays, presentation.
// Main thread.
#include <cstdint>

class GLESContext;

struct GLESSurface
{
    GLESContext* context = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t framebuffer = 0; // names of the surface's context
    uint32_t colorRenderbuffer = 0;
    uint32_t depthRenderbuffer = 0;
};

class GLESDisplay
{
public:
    GLESDisplay(int32_t width, int32_t height) : m_Width(width), m_Height(height) {}
    ~GLESDisplay();
    GLESDisplay(const GLESDisplay&) = delete;
    GLESDisplay& operator=(const GLESDisplay&) = delete;

    // Nothing when the surface exists; otherwise makes it with a context of the selection context's
    // API in its share group. Without a selection context (Metal, or no API) no surface is made.
    void InitRendering(GLESContext* selectionContext);
    // Null before InitRendering made the surface.
    const GLESSurface* GetSurfaceGLES() const { return m_HasSurface ? &m_Surface : nullptr; }
    GLESContext* GetSurfaceContext() const { return m_HasSurface ? m_Surface.context : nullptr; }
    // Releases the surface, its back buffer and its context.
    void DestroyRendering();

private:
    int32_t m_Width;
    int32_t m_Height;
    bool m_HasSurface = false;
    GLESSurface m_Surface;
};

// The main screen's display (1280 x 720 on this host): made on first use, kept for the process.
GLESDisplay& GetMainDisplay();
