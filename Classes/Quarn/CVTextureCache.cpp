/*
 * Makes OpenGL ES textures over pixel buffers through the platform's texture cache, and keeps the
 * one context those caches are created with. A caller creates a cache, gets a pixel buffer, wraps
 * it with one of the texture functions and reads the GL name from the result. The texture
 * functions differ only in the formats they hand to CreateTexture, which picks the context to
 * upload in. The shared context is made on demand, replaced when the main display's context
 * changes, and released only when no cache is alive.
 */
#include "Classes/Quarn/CVTextureCache.h"

#include "Classes/Quarn/DisplayManager.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "StandIns/GLES/GLESFramebuffers.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <cstdio>
#include <mutex>

namespace CVTextureCacheCpp
{
// Guards s_Context and s_ContextSharesWith, which change together. It covers looking up, making
// and releasing the context, not the use of the returned pointer.
std::mutex s_ContextMutex;
GLESContext* s_Context = nullptr;
GLESContext* s_ContextSharesWith = nullptr; // the main display context it was made for

bool IsMetalSelected()
{
    return GetSelectedRenderingAPI() == kRenderingAPIMetal;
}

// Shared by the colour and half-float paths. The width and height are passed on as given, without
// being compared with the image's own size.
CVOpenGLESTextureRef CreateTexture(const CVOpenGLESTextureCacheRef& cache, const CVPixelBufferRef& image,
                                   uint32_t width, uint32_t height, int32_t internalFormat, uint32_t format,
                                   uint32_t type)
{
    CVOpenGLESTextureRef texture;
    // Without a context of its own the thread uploads in the cache's, and waits for the upload: the
    // device's context is another one.
    const bool inCacheContext = GLESContext::GetCurrentContext() == nullptr && cache != nullptr;
    CVReturn error = kCVReturnInvalidArgument;
    {
        // The null test on the cache above keeps Context() from being called on a null one. When
        // the thread already has a context, the scope is given that same context.
        ScopedContextGLES scope(inCacheContext ? cache->Context() : GLESContext::GetCurrentContext());
        error = CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, image, nullptr, kCVGLTexture2D,
                                                             internalFormat, static_cast<int32_t>(width),
                                                             static_cast<int32_t>(height), format, type, 0, &texture);
        // Has to run inside the scope, while the cache's context is still current, because a
        // finish acts on the current context. A thread that came with its own context does not
        // wait here.
        if (inCacheContext && error == kCVReturnSuccess)
            GLESFinish();
    }
    if (error != kCVReturnSuccess)
    {
        printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", error);
        return nullptr;
    }
    return texture;
}
} // namespace CVTextureCacheCpp

CVOpenGLESTextureCacheRef CreateVideoTextureCache()
{
    CVOpenGLESTextureCacheRef cache;
    // No Metal texture cache exists on this host: a Metal caller gets the platform's unsupported answer.
    const CVReturn error = CVTextureCacheCpp::IsMetalSelected()
                               ? kCVReturnUnsupported
                               : CVOpenGLESTextureCacheCreate(nullptr, nullptr, GetVideoTextureCacheContextGLES(),
                                                              nullptr, &cache);
    if (error != kCVReturnSuccess)
    {
        printf("Error at CVOpenGLESTextureCacheCreate: %d", error);
        return nullptr;
    }
    return cache;
}

GLESContext* GetVideoTextureCacheContextGLES()
{
    using namespace CVTextureCacheCpp;
    GLESContext* main = GetMainDisplayContextGLES();
    if (main == nullptr)
        return nullptr;
    // Held from the comparison to the creation, so two threads arriving together cannot each make
    // a context.
    std::lock_guard<std::mutex> lock(s_ContextMutex);
    // A context made for a previous main context belongs to the old share group, so its texture
    // names would not be visible to the new one. Clearing the pointer leads into the creation
    // below.
    if (s_Context != nullptr && s_ContextSharesWith != main)
    {
        GLESContext::Release(s_Context);
        s_Context = nullptr;
    }
    if (s_Context == nullptr)
    {
        s_Context = CreateContextGLES(main, main->GetAPI());
        // After a failed creation both pointers are null, so the function returns null and the
        // next call tries again.
        s_ContextSharesWith = s_Context != nullptr ? main : nullptr;
    }
    return s_Context;
}

// Returns true when there was no context to begin with, and false when a live cache kept it in
// place; the caller can then try again later.
bool ReleaseVideoTextureCacheContextGLES()
{
    using namespace CVTextureCacheCpp;
    std::lock_guard<std::mutex> lock(s_ContextMutex);
    // A cache still alive deletes its names in the context when it goes.
    if (s_Context == nullptr || CVOpenGLESTextureCache::GetLiveCount() > 0)
        return s_Context == nullptr;
    GLESContext::Release(s_Context);
    s_Context = nullptr;
    s_ContextSharesWith = nullptr;
    return true;
}

void FlushVideoTextureCache(const CVOpenGLESTextureCacheRef& cache)
{
    CVOpenGLESTextureCacheFlush(cache, 0);
}

CVOpenGLESTextureRef CreateTextureFromImage(const CVOpenGLESTextureCacheRef& cache, const CVPixelBufferRef& image,
                                            uint32_t width, uint32_t height)
{
    return CVTextureCacheCpp::CreateTexture(cache, image, width, height, static_cast<int32_t>(kCVGLRGBA), kCVGLBGRA,
                                            kCVGLUnsignedByte);
}

CVOpenGLESTextureRef CreateHalfFloatTextureFromImage(const CVOpenGLESTextureCacheRef& cache,
                                                     const CVPixelBufferRef& image, uint32_t width, uint32_t height)
{
    using namespace CVTextureCacheCpp;
    // OpenGL ES 2 has no sized R16F format in its core, so the extension's unsized red format and
    // its own half-float type are used. Every other selection takes the sized form below.
    if (GetSelectedRenderingAPI() == kRenderingAPIOpenGLES2)
        return CreateTexture(cache, image, width, height, static_cast<int32_t>(kCVGLRed), kCVGLRed, kCVGLHalfFloatOES);
    return CreateTexture(cache, image, width, height, static_cast<int32_t>(kCVGLR16F), kCVGLRed, kCVGLHalfFloat);
}

uint32_t GetGLTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture)
{
    QUARN_ASSERT(!CVTextureCacheCpp::IsMetalSelected() && "QuarnSelectedRenderingAPI() != apiMetal");
    // A null texture, such as a failed creation returns, becomes 0, which GL never hands out as a
    // texture name.
    return texture != nullptr ? texture->Name() : 0;
}

uintptr_t GetTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture)
{
    return GetGLTextureFromCVTextureCache(texture);
}

CVPixelBufferRef CreatePixelBufferForTextureCache(uint32_t width, uint32_t height)
{
    CVPixelBufferAttributes attributes;
    attributes.pixelFormatType = kCVPixelFormatType_32BGRA;
    attributes.metalCompatibility = CVTextureCacheCpp::IsMetalSelected();
    // Exactly one of the two flags is set: Metal selected gives true and false, otherwise false
    // and true.
    attributes.openGLESCompatibility = !attributes.metalCompatibility;
    attributes.ioSurfaceBacked = true;
    CVPixelBufferRef buffer;
    if (CVPixelBufferCreate(width, height, kCVPixelFormatType_32BGRA, &attributes, &buffer) != kCVReturnSuccess)
        return nullptr;
    return buffer;
}

CVOpenGLESTextureRef CreatePixelBufferTexture(const CVOpenGLESTextureCacheRef& cache, uint32_t width, uint32_t height,
                                              CVPixelBufferRef* pixelBufferOut)
{
    CVPixelBufferRef buffer = CreatePixelBufferForTextureCache(width, height);
    // Handed out before the texture is attempted, so the caller has the buffer even when the
    // texture fails. If the buffer itself failed, the caller's reference is overwritten with null.
    if (pixelBufferOut != nullptr)
        *pixelBufferOut = buffer;
    return CreateTextureFromImage(cache, buffer, width, height);
}
