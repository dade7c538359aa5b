#pragma once
// The choice of rendering API at launch: the preferred APIs are tried in order and the first that
// can be created here is selected. On this host OpenGL ES 2 and 3 are real contexts of the
// OpenGL ES stand-in; the default creators make no Metal device, so a list that starts with Metal
// falls through to the next entry, unless the player's "-metal-standin" hands in a creator that asks
// the Metal stand-in for its system device. The OpenGL ES context made while choosing is kept as
// the selection context, in whose share group the displays make their own contexts. Main thread.
#include <cstddef>
#include <cstdint>

class GLESContext;

enum RenderingAPI : int32_t
{
    kRenderingAPINone = 0,
    kRenderingAPIOpenGLES2 = 2,
    kRenderingAPIOpenGLES3 = 3,
    kRenderingAPIMetal = 4,
};

// How each API is tried; tests replace entries to make an API fail.
struct RenderingAPICreators
{
    bool (*createMetalDevice)() = nullptr;                    // true when a device exists
    GLESContext* (*createGLESContext)(int version) = nullptr; // null when it cannot be made
};
// Metal: none on this host; OpenGL ES: GLESContext::Create.
RenderingAPICreators DefaultRenderingAPICreators();

// The build's engine renderer numbers (8 OpenGL ES 2, 11 OpenGL ES 3, 16 Metal) as APIs: only the
// first three entries are considered, other codes among them are skipped; an empty result is OpenGL
// ES 2 alone. Returns the count written.
size_t PreferredRenderingAPIs(const int32_t* engineRenderers, size_t count, RenderingAPI out[3]);

// Tries apis in order with creators; the first that works is selected and returned (none: 0).
// A second selection releases the first one's context and chooses again.
RenderingAPI SelectRenderingAPI(const RenderingAPI* apis, size_t count,
                                const RenderingAPICreators& creators = DefaultRenderingAPICreators());
RenderingAPI GetSelectedRenderingAPI();
// The OpenGL ES context made by the selection; null when Metal or nothing was selected.
GLESContext* GetSelectionGLESContext();
// Forgets the selection and releases its context (shutdown, tests).
void ResetRenderingAPISelection();
