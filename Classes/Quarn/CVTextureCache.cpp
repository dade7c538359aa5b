#include "Classes/Quarn/CVTextureCache.h"

#include "Classes/Quarn/DisplayManager.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <cstdio>

namespace CVTextureCacheCpp
{
bool IsMetalSelected()
{
    return GetSelectedRenderingAPI() == kRenderingAPIMetal;
}

CVOpenGLESTextureRef CreateTexture(const CVOpenGLESTextureCacheRef& cache, const CVPixelBufferRef& image,
                                   uint32_t width, uint32_t height, int32_t internalFormat, uint32_t format,
                                   uint32_t type)
{
    CVOpenGLESTextureRef texture;
    const CVReturn error = CVOpenGLESTextureCacheCreateTextureFromImage(
        nullptr, cache, image, nullptr, kCVGLTexture2D, internalFormat, static_cast<int32_t>(width),
        static_cast<int32_t>(height), format, type, 0, &texture);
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
                               : CVOpenGLESTextureCacheCreate(nullptr, nullptr, GetMainDisplayContextGLES(), nullptr,
                                                              &cache);
    if (error != kCVReturnSuccess)
    {
        printf("Error at CVOpenGLESTextureCacheCreate: %d", error);
        return nullptr;
    }
    return cache;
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
    if (GetSelectedRenderingAPI() == kRenderingAPIOpenGLES2)
        return CreateTexture(cache, image, width, height, static_cast<int32_t>(kCVGLRed), kCVGLRed, kCVGLHalfFloatOES);
    return CreateTexture(cache, image, width, height, static_cast<int32_t>(kCVGLR16F), kCVGLRed, kCVGLHalfFloat);
}

uint32_t GetGLTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture)
{
    QUARN_ASSERT(!CVTextureCacheCpp::IsMetalSelected() && "QuarnSelectedRenderingAPI() != apiMetal");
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
    if (pixelBufferOut != nullptr)
        *pixelBufferOut = buffer;
    return CreateTextureFromImage(cache, buffer, width, height);
}
