#pragma once
// The GPU side of the GI albedo and emission renders: every entry of a system (a mesh renderer; a
// terrain draws nothing here, the terrain module being absent) drawn with its material's meta pass
// into a temporary render texture at its lightmap position, under an orthographic projection of the
// unit square, once filled and once in wireframe so that thin charts get their edge texels, then read
// back. It lives above the renderers and registers itself with the GI side (SetGIMetaRenderer).
// Main thread (it drives the graphics device).
#include "Runtime/GI/GIAlbedoRenderer.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class RenderTexture;

// The meta render's console line for a material without a meta pass when no default material has one.
extern const char* const kGIMissingMetaPassMessage;
// The error logged when a material's meta pass cannot be applied.
extern const char* const kGIMetaPassSetupFailedMessage;

// Draws every entry into the current target with the meta pass of its materials (the default
// material's where a material has none), the five meta globals set around the draws and the two
// controls zeroed after them.
void RenderMetaPassObjects(int32_t flags, const GIRenderEntry* entries, size_t entryCount, GIRenderMode mode);

// A temporary render texture of width x height holding the render (albedo: the device's default colour
// format cleared to transparent black; emission: half-float RGBA cleared to opaque black), or null when
// none can be had. beganFrame tells whether a device frame was begun here (the caller ends it). The
// texture stays active; the caller releases it.
RenderTexture* RenderMetaPassToTexture(GfxDevice& device, GIRenderMode mode, int32_t width, int32_t height,
                                       const GIRenderEntry* entries, size_t entryCount, int32_t flags,
                                       bool& beganFrame);

// Renders and reads the whole target into pixels (albedo: width x height texels of A, R, G, B bytes,
// turned into R, G, B, A when swizzle is set; emission: half-float R, G, B, A). False without a render
// texture or when the read fails.
bool RenderMetaToImage(GIRenderMode mode, const GIRenderEntry* entries, size_t entryCount, int32_t flags, void* pixels,
                       int32_t width, int32_t height, bool swizzle);

// Render the albedo (mode 0), respectively the emission (mode 1), of width x height texels and request
// the asynchronous readback of the whole texture into the record's request of that kind; true when the
// readback took the request; the record keeps the texture of the last render (an earlier one is
// released, its pixels already being in the device's readback). The albedo needs a usable graphics
// device ("Error: Global Illumination requires a graphics device to render albedo."). No render
// texture stays active.
bool RequestAlbedoReadback(int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                           GIReadbackRecord& record, int32_t flags);
bool RequestEmissionReadback(int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                             GIReadbackRecord& record, int32_t flags);

// Puts the meta renderer in place for the GI side (start-up), or takes it away (shut-down).
void RegisterGIMetaRenderer();
void UnregisterGIMetaRenderer();
