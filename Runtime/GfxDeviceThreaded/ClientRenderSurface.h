#pragma once
// The render surfaces the threaded client hands out (GfxDeviceClient): the common description every
// device's surface starts with, then the real device's surface once the worker (or, forwarding, the
// client) has made it, and what the client knows of the surface's contents. Callers hold them as
// RenderSurfaceBase records and read their description at once; the worker reads the description
// when it replays a creation or an alias and writes only realSurface and the real surface's fields.
// Made on the main thread; a recorded surface is freed by the worker when it replays
// DeallocRenderSurface, a forwarded one by the client.
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstddef>
#include <cstdint>

// What the client knows of a surface's contents (frame statistics timing running, GfxDeviceClient).
enum class SurfaceContentsState : int32_t
{
    Unknown = 0, // nothing known
    Cleared = 1, // cleared while bound
    Drawn = 2,   // drawn to while bound
    Unbound = 3, // unbound after having been cleared or drawn to
};

struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* realSurface;
    uint32_t reserved;
    SurfaceContentsState contentsState;
};

// The client reports this size whatever the real device's record is, and copies the common part as
// every device lays it out.
static_assert(offsetof(RenderSurfaceBase, textureID) == 0 && offsetof(RenderSurfaceBase, width) == 4 &&
                  offsetof(RenderSurfaceBase, height) == 6 && offsetof(RenderSurfaceBase, scaledWidth) == 8 &&
                  offsetof(RenderSurfaceBase, scaledHeight) == 10 && offsetof(RenderSurfaceBase, depth) == 12 &&
                  offsetof(RenderSurfaceBase, samples) == 14 && offsetof(RenderSurfaceBase, mipCount) == 15 &&
                  offsetof(RenderSurfaceBase, flags) == 16 && offsetof(RenderSurfaceBase, dim) == 20 &&
                  offsetof(RenderSurfaceBase, loadAction) == 24 && offsetof(RenderSurfaceBase, storeAction) == 25 &&
                  offsetof(RenderSurfaceBase, colorSurface) == 26 && offsetof(RenderSurfaceBase, backBuffer) == 27 &&
                  offsetof(RenderSurfaceBase, pending) == 28 && offsetof(RenderSurfaceBase, resolveSurface) == 32 &&
                  sizeof(RenderSurfaceBase) == 40,
              "the common part of a render surface");
constexpr size_t kClientRenderSurfaceSize = 56;
static_assert(sizeof(ClientRenderSurface) == kClientRenderSurfaceSize, "a client render surface is 56 bytes");

// The real device's surface behind a client surface; null for null.
inline RenderSurfaceBase* RealSurfaceOf(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ClientRenderSurface*>(surface)->realSurface : nullptr;
}
