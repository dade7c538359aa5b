#pragma once
// The video texture cache: pixel buffers turned into textures of the selected rendering API through
// the platform's texture cache (StandIns/CoreVideo). OpenGL ES only: the cache belongs to the main
// display's context, and its textures are GL_TEXTURE_2D names in that context's share group. With
// Metal selected no cache is made (the creation prints its failure) and the getters' precondition
// stops a caller. Failures print their text and answer null.
//
// The cache's context is a context of its own in the main display's share group: the main display's
// context belongs to the thread that owns the graphics device (the graphics worker when rendering is
// threaded), so a thread without a current context (the main thread then) uploads in the cache's
// context and waits for the upload before the device's context samples the texture. A thread with a
// context of the share group current (the main display's in the other modes, a surface's while it is
// built) uploads in that one.
//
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
