#pragma once
// The video texture cache: pixel buffers turned into textures of the selected rendering API through
// the platform's texture cache (StandIns/CoreVideo). OpenGL ES only: the cache belongs to the main
// display's context, and its textures are GL_TEXTURE_2D names in that context's share group. With
// Metal selected no cache is made (the creation prints its failure) and the getters' precondition
// stops a caller. Failures print their text and answer null.
//
// Threads: main thread (the main display's context or one of its share group current).
#include "StandIns/CoreVideo/CoreVideo.h"

#include <cstdint>

// Null (after printing "Error at CVOpenGLESTextureCacheCreate: %d") when the platform refuses one.
CVOpenGLESTextureCacheRef CreateVideoTextureCache();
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
