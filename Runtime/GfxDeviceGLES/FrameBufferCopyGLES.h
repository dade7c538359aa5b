#pragma once
// Moving pixels out of the framebuffer state's current target: resolving a multisampled colour surface, copying a
// rectangle of the target into a texture (grab), copying its depth into a depth texture, and reading pixels into a CPU
// image. Each picks the cheapest path the device and the two formats allow: a framebuffer blit, glCopyTexSubImage2D, a
// draw with the state's blitter, or glReadPixels with a conversion through the image row converter. Multisampled
// sources are first resolved into a temporary surface where the device resolves explicitly. The caller runs the state's
// ApplyPending first.
//
// Threads: the thread that owns the state's GL context.
#include <cstdint>

class ApiGLES;
class FramebufferStateGLES;
class GfxDevice;
struct ImageReference;
struct RenderSurfaceGLES;

struct FramebufferCopyGLES
{
    // The surface's graphics format; a back buffer's is the device's default LDR format.
    static int32_t SurfaceFormat(const RenderSurfaceGLES& surface);
    static bool NeedsResolve(FramebufferStateGLES& state, const RenderSurfaceGLES& source,
                             const RenderSurfaceGLES* destination);
    static void Resolve(FramebufferStateGLES& state, RenderSurfaceGLES& destination, const RenderSurfaceGLES& source);
    // A single-sampled copy of the source, bound for reading; null when no resolve is needed.
    static RenderSurfaceGLES* CreateResolveSurface(FramebufferStateGLES& state, GfxDevice& device,
                                                   const RenderSurfaceGLES& source,
                                                   const RenderSurfaceGLES& destination);
    static void ReleaseResolveSurface(FramebufferStateGLES& state, GfxDevice& device, uint32_t savedDraw,
                                      RenderSurfaceGLES* surface);
    static void GrabIntoTexture(FramebufferStateGLES& state, GfxDevice& device, RenderSurfaceGLES& destination,
                                int32_t x, int32_t y, int32_t width, int32_t height);
    // Reads (x, y, width, height) of the bound colour 0 into the image at (dx, dy); rows as GL
    // gives them, bottom row first.
    static bool ReadPixels(FramebufferStateGLES& state, GfxDevice& device, ImageReference& image, int32_t x,
                           int32_t y, int32_t width, int32_t height, int32_t dx, int32_t dy);
    static void ResolveDepthIntoTexture(FramebufferStateGLES& state, RenderSurfaceGLES& destination);
};
