#pragma once
// The video texture cache: pixel buffers turned into GL_TEXTURE_2D textures of the main display's share
// group through the platform's texture cache (StandIns/CoreVideo). OpenGL ES only: with Metal selected no
// cache is made (the creation prints its failure); failures print their text and answer null. The cache
// has a context of its own in that share group, since the main display's context belongs to the thread
// owning the graphics device: a thread with no current context uploads in the cache's and waits for the
// upload before the device samples it; a thread with a context of the share group current uploads there.
// Threads: main thread, and the thread that builds a surface drawn through the cache.
#include "StandIns/CoreVideo/CoreVideo.h"

#include <cstdint>

// Null (after printing "Error at CVOpenGLESTextureCacheCreate: %d") when the platform refuses one.
CVOpenGLESTextureCacheRef CreateVideoTextureCache();
// The caches' context, made on first use for the main display's context (again when that changed);
// null without a main display context.
class GLESContext;
GLESContext* GetVideoTextureCacheContextGLES();
// Released once no cache is alive (the display table's end, the player's); true when none is left.
bool ReleaseVideoTextureCacheContextGLES();
void FlushVideoTextureCache(const CVOpenGLESTextureCacheRef& cache);
// A BGRA texture of the image (internal format GL_RGBA, format GL_BGRA_EXT, GL_UNSIGNED_BYTE, plane 0).
CVOpenGLESTextureRef CreateTextureFromImage(const CVOpenGLESTextureCacheRef& cache, const CVPixelBufferRef& image,
                                            uint32_t width, uint32_t height);
// A one-channel half-float texture of a depth image (GL_R16F, GL_RED, GL_HALF_FLOAT under OpenGL ES 3;
// GL_RED_EXT and GL_HALF_FLOAT_OES under OpenGL ES 2).
CVOpenGLESTextureRef CreateHalfFloatTextureFromImage(const CVOpenGLESTextureCacheRef& cache,
                                                     const CVPixelBufferRef& image, uint32_t width, uint32_t height);
// The texture's GL name (0 for none); requires OpenGL ES.
uint32_t GetGLTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture);
// The texture's handle for the selected API: its GL name.
uintptr_t GetTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture);
// A BGRA buffer for the selected API's texture cache (IOSurface-backed), or null.
CVPixelBufferRef CreatePixelBufferForTextureCache(uint32_t width, uint32_t height);
// CreatePixelBufferForTextureCache into pixelBufferOut, then CreateTextureFromImage over it.
CVOpenGLESTextureRef CreatePixelBufferTexture(const CVOpenGLESTextureCacheRef& cache, uint32_t width, uint32_t height,
                                              CVPixelBufferRef* pixelBufferOut);
