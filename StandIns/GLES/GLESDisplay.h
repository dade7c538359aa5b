#pragma once
// Stands in for the platform's OpenGL ES drawable layer (renderbufferStorage:fromDrawable:): a pixel size
// and an opacity, whose storage is an RGBA8 renderbuffer of that size (the surfaceless context shows none).
// And a main screen for an OpenGL ES device run without the shell (device tests, benchmarks):
// InitRendering makes once a surface with its own context in the rendering-API selection context's share
// group, a layer of the display's size and a depth 24 / stencil 8 renderbuffer in a back-buffer framebuffer
// object. The player's main screen is the shell's display connection instead. Left out: Metal surfaces,
// other displays, presentation. Main thread.
#include <cstdint>

class GLESContext;

struct GLESLayer
{
    int32_t width = 0;
    int32_t height = 0;
    bool opaque = true;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The renderbuffer bound in the current context gets the layer's storage; null releases it.
void GLESAllocateLayerStorage(const GLESLayer* layer);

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
