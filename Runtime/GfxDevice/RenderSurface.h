#pragma once
// The record behind every colour or depth surface a device makes: this common part, then the
// device's own data (GetRenderSurfaceSize gives the whole record's size). Surfaces are made,
// aliased and released through their device (GfxDevice.h) and used by the thread that owns it.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// Surface flags the common layer reads and writes.
enum RenderSurfaceFlags : uint32_t
{
    kSurfaceMipMapped = 0x2,            // the common layer computes the mip count
    kSurfaceCreationFailed = 0x40,      // the device part of the creation reported failure
    kSurfaceDynamicallyScalable = 0x100,
    kSurfaceScaleOnlyAsColor = 0x1000,  // excluded from scaling unless it is a colour surface
    kSurfaceMemoryless = 0x2000,        // store action kStoreActionMemoryless
};
// Flags that keep a surface out of dynamic scaling unless only 0x100 of them is set.
constexpr uint32_t kSurfaceScalingMask = kSurfaceDynamicallyScalable | kSurfaceCreationFailed | kSurfaceScaleOnlyAsColor;

enum RenderSurfaceLoadAction : uint8_t
{
    kLoadActionLoad = 0,
    kLoadActionClear = 1,
    kLoadActionDontCare = 2,
};

// Both resolve actions write an antialiased surface into its resolve target at the end of a pass.
enum RenderSurfaceStoreAction : uint8_t
{
    kStoreActionStore = 0,
    kStoreActionResolve = 1,
    kStoreActionStoreAndResolve = 2,
    kStoreActionMemoryless = 3, // contents not kept
};

// Texture dimensions of a surface.
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
};

struct RenderSurfaceBase
{
    TextureID textureID;
    uint16_t width;
    uint16_t height;
    uint16_t scaledWidth;  // width and height until a dynamic scale applies
    uint16_t scaledHeight;
    uint16_t depth;        // depth or slice count
    uint8_t samples;
    uint8_t mipCount;
    uint32_t flags;        // RenderSurfaceFlags
    int32_t dim;           // TextureDimension
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t colorSurface;  // 1 for colour surfaces
    uint8_t backBuffer;
    uint8_t pending;                   // 1 in a threaded client's own records until the worker made the real one
    RenderSurfaceBase* resolveSurface; // the resolve target EndRenderPassImpl writes into
};

// How callers hold a surface; null names none.
struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;

    RenderSurfaceHandle() = default;
    explicit RenderSurfaceHandle(RenderSurfaceBase* surface) : object(surface) {}
    bool IsValid() const { return object != nullptr; }
};

// Mip levels of a full chain down to 1 x 1 x 1.
uint8_t CalculateMipMapCount3D(uint32_t width, uint32_t height, uint32_t depth);
