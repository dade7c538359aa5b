#pragma once
// How the OpenGL ES device stores a render surface (one colour or depth attachment): as a texture,
// so that it can be sampled afterwards, or as a renderbuffer when the surface has no texture, with
// a separate stencil renderbuffer where depth and stencil cannot be packed. Surfaces that alias one
// GL texture share a count; the GL objects go with the last of them. Placeholders (flag 0x40) hold
// no storage and stand for "no attachment".
//
// Threads: the GL thread; the shared count alone is atomic (aliases are released from the main
// thread while the render thread registers them).
#include "Runtime/GfxDevice/RenderSurface.h"

#include <atomic>
#include <cstdint>

class ApiGLES;
struct TextureRecordGLES;

// Surface flags the OpenGL ES device reads beyond the common ones.
enum RenderSurfaceFlagsGLES : uint32_t
{
    kSurfacePlaceholder = 0x40, // no storage
    kSurfaceAutoGenerateMips = 0x80,
    kSurfaceLayered = 0x200,              // every slice attached at once
    kSurfaceMultisampledTexture = 0x4000, // a multisample texture without resolve
};

// The common record followed by the device's fields (GetRenderSurfaceSize gives this size).
struct RenderSurfaceGLES : RenderSurfaceBase
{
    std::atomic<uint32_t>* sharedCount; // one block per GL texture, shared by its aliases
    uint32_t renderbuffer;              // 0 when the surface is a texture
    uint32_t graphicsFormat;
    uint32_t stencilRenderbuffer; // separate stencil, 0 when none
};

// The placeholder description a platform gives for a surface it renders to itself.
struct PlaceholderSurfaceDescGLES
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    bool backBuffer = false;
};

inline bool IsPlaceholderSurface(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfacePlaceholder) != 0;
}

// The texture target a surface's texture takes (the multisample targets for flag 0x4000 and for
// multisampled 2D arrays without multiview antialiasing).
uint32_t GetSurfaceTextureTarget(const ApiGLES& api, const RenderSurfaceGLES& surface);
// The shared count (1), samples within the device's maximum, and the texture name when the
// surface has a texture ID; graphicsFormat must be set.
void InitSurfaceGLES(ApiGLES& api, RenderSurfaceGLES& surface);
// The texture record with a GL name, or null for a surface without a texture (ID 0, renderbuffer
// already made, or an ID past the resource map).
TextureRecordGLES* GetOrCreateSurfaceTexture(ApiGLES& api, RenderSurfaceGLES& surface);
// Texture storage with clamped bilinear sampling, or renderbuffers when there is no texture.
void CreateSurfaceStorage(ApiGLES& api, RenderSurfaceGLES& surface, bool sRGBDecode);
// The size the surface's storage has: the scaled size for a dynamically scalable surface (flag
// 0x100), else the surface's own.
int32_t GetStoredSurfaceWidth(const RenderSurfaceBase& surface);
int32_t GetStoredSurfaceHeight(const RenderSurfaceBase& surface);
// The storage made again at the stored size (a new GL texture name in the same texture record, new
// renderbuffers); the framebuffers that attached the old objects are the caller's to drop.
void RecreateSurfaceStorage(ApiGLES& api, RenderSurfaceGLES& surface, bool sRGBDecode);
// Drops this surface's use of the GL objects; the last user deletes them.
void DestroySurfaceObjects(ApiGLES& api, RenderSurfaceGLES& surface);
void InitPlaceholderSurface(RenderSurfaceGLES& surface, const PlaceholderSurfaceDescGLES& desc);

// --- surfaces over a platform's own GL objects (the system back buffer) ---
// A placeholder allocated by the real device.
RenderSurfaceGLES* CreatePlaceholderSurface(bool color, const PlaceholderSurfaceDescGLES& desc);
// Registers the GL texture under the surface's texture ID (a new ID from the device when it has
// none); the ID, 0 when there is none to register.
TextureID RegisterNativeTexture(RenderSurfaceGLES* surface, uint32_t glTexture);
// The engine format of a GL internal format: the first table entry with it, else the few native
// formats the table does not list, else RGBA8.
uint32_t GraphicsFormatOfNativeFormat(const ApiGLES& api, uint32_t glInternalFormat);
// Wraps the platform's objects as a surface (the given one, or a new one from the real device);
// a placeholder when flags hold 0x40. Takes the device's thread ownership off its thread.
RenderSurfaceGLES* CreateSurfaceFromNative(ApiGLES& api, RenderSurfaceGLES* surface, bool color, int32_t dimension,
                                           TextureID texture, uint32_t renderbuffer, uint32_t glInternalFormat,
                                           uint32_t flags, const PlaceholderSurfaceDescGLES& desc);
