#pragma once
// A display's OpenGL ES surface: framebuffer objects in the display's own context. The system
// framebuffer's colour renderbuffer takes its storage from the display's layer; a target framebuffer
// exists when the engine renders at another size or through the video texture cache, a multisampled one
// when samples are asked for, a depth(-stencil) renderbuffer unless depth is off. At present the
// multisampled image is resolved, a target copied up and unneeded attachments invalidated. The main
// display's surface is the one the OpenGL ES device draws into (its provider below), built when the device
// starts and kept until it is gone. Main thread, but for the main display's present (the device's thread).
#include "Classes/Quarn/DisplayManager.h"
#include "StandIns/CoreVideo/CoreVideo.h"

#include <cstdint>
#include <memory>
#include <vector>

struct QuarnDisplaySurfaceGLES : QuarnDisplaySurfaceBase
{
    GLESLayer* layer = nullptr; // the connection's
    GLESContext* context = nullptr; // owned: released with the surface
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorTexture = 0;
    // With useTextureCache the target texture is the video texture cache's, over its pixel buffer.
    CVOpenGLESTextureCacheRef textureCache;
    CVOpenGLESTextureRef textureCacheTexture;
    CVPixelBufferRef pixelBuffer;
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0x8058; // RGBA8
    uint32_t depthFormat = 0x88F0; // DEPTH24_STENCIL8 (DEPTH_COMPONENT24 without packed depth-stencil)
};

struct GLESSurfaceSupport
{
    bool discardFramebuffer = false;
    bool msaa = false;
    bool packedDepthStencil = false;
};
// Once the device exists: OpenGL ES 3 has all three (OpenGL ES 2 asks its extensions).
void InitRenderingGLES(int api);
const GLESSurfaceSupport& GetGLESSurfaceSupport();
void SetGLESSurfaceSupport(const GLESSurfaceSupport& support); // tests

// The surface steps, each in the surface's context.
void CreateSystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface);
void DestroySystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface);
void CreateRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface);
void DestroyRenderingSurfaceGLES(QuarnDisplaySurfaceGLES& surface);
void CreateSharedDepthbufferGLES(QuarnDisplaySurfaceGLES& surface);
void DestroySharedDepthbufferGLES(QuarnDisplaySurfaceGLES& surface);
// The framebuffer the engine draws into: the multisampled one, else the target, else the system one.
uint32_t EngineFramebufferGLES(const QuarnDisplaySurfaceGLES& surface);

void PreparePresentGLES(QuarnDisplaySurfaceGLES& surface);
// Hands the presented frame to the present sink (frame capture, tests); nothing without one.
void PresentGLES(QuarnDisplaySurfaceGLES& surface);
using PresentSinkGLES = void (*)(const QuarnDisplaySurfaceGLES& surface);
void SetPresentSinkGLES(PresentSinkGLES sink);
// The application controller's render delegate, told of every surface's resolved frame (none: nobody).
class RenderPluginDelegate;
void SetFrameResolvedDelegateGLES(RenderPluginDelegate* delegate);
// The system colour buffer as RGBA8, top row first, in the surface's context; false without one.
bool ReadSystemColorGLES(const QuarnDisplaySurfaceGLES& surface, std::vector<uint8_t>& rgba);

// The OpenGL ES device's main display from the main connection: its surface is built when the device
// starts (the view's size, the settings' samples and depth, the target following the screen). A display
// table destroyed before the device (the application's UI goes before the engine stops) hands the
// surface over (RetireMainDisplaySurfaceGLES), so the device keeps drawing into live objects.
void InstallMainDisplayProviderGLES();
// Once no device draws into it: the handed-over surface is destroyed and the stand-in's put back.
void RemoveMainDisplayProviderGLES();
// True when the surface is the one the device took (then it is kept until RemoveMainDisplayProviderGLES).
bool RetireMainDisplaySurfaceGLES(std::unique_ptr<QuarnDisplaySurfaceGLES>& surface);
// Resolves, copies and presents the surface the device draws into, on the thread that owns the device;
// nothing without one. Then the rebuilds asked of the main connection since the last present (the main
// view's, RequestSurfaceRebuild, and its rendering-resolution requests) run there, and the device is
// told to take the rebuilt surface's framebuffer and size.
void PresentMainDisplayGLES();
// The same rebuilds for a frame the device finished and the shell does not show.
void ApplyMainDisplayChangesGLES();
// The surface's buffers and context released, in the order a connection tears its surface down.
void DestroySurfaceGLES(QuarnDisplaySurfaceGLES& surface);
