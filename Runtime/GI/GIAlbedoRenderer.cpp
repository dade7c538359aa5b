/*
 * Produces albedo or emission texels on the CPU in two stages: the registered meta renderer draws
 * the entries and reads them back into a temporary image, then a post-processing step reduces or
 * copies that image into the caller's buffer. The second stage can be called alone. The renderer
 * is a file-level pointer set from outside, so both render functions return false until one is
 * registered.
 */
#include "Runtime/GI/GIAlbedoRenderer.h"

#include "Runtime/GI/GITextureOperations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/LightingKit/LightingKit.h"

#include <cstring>

const char* const kGINoGraphicsDeviceMessage =
    "Error: Global Illumination requires a graphics device to render albedo.";

namespace
{
IGIMetaRenderer* g_MetaRenderer = nullptr;
constexpr size_t kEmissionTexelValues = 4;

// Both dimensions are widened to size_t before multiplying, so a large texture does not overflow
// 32-bit arithmetic: 1024 x 512 x 4 gives 2097152. A negative dimension would wrap to a huge
// count.
size_t ImageValues(int32_t width, int32_t height, size_t valuesPerTexel)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height) * valuesPerTexel;
}
} // namespace

bool HasGIGraphicsDevice()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull;
}

void SetGIMetaRenderer(IGIMetaRenderer* renderer)
{
    // No ownership is taken: nothing here deletes the renderer, so it has to outlive its
    // registration.
    g_MetaRenderer = renderer;
}

IGIMetaRenderer* GetGIMetaRenderer()
{
    return g_MetaRenderer;
}

void ReleaseReadbackRecord(GIReadbackRecord& record)
{
    // The readbacks go first because a pending copy may still read from the texture released
    // below.
    record.albedo.Release();
    record.emission.Release();
    if (record.texture != nullptr)
        ReleaseTemporaryRenderTexture(record.texture);
    // With the pointer cleared, a second call does not hand the temporary back twice.
    record.texture = nullptr;
}

void PostProcessAlbedoImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* output, int32_t halvings,
                            int32_t dilationPasses, bool dilate, const uint32_t* chartValues)
{
    // Without dilate, the halvings, passes and chart values have no effect: a 64 x 64 image with
    // halvings 1 still writes 64 x 64 texels, not 32 x 32.
    if (dilate)
        DilateAndDownsampleRGBA32(image, width, height, halvings, dilationPasses, output, chartValues);
    else
        std::memcpy(output, image, ImageValues(width, height, Enlighten::kTexelAlbedoBytes));
}

void PostProcessEmissionImage(const uint16_t* image, int32_t width, int32_t height, uint16_t* output, int32_t halvings,
                              int32_t dilationPasses, bool dilate, const uint32_t* chartValues)
{
    // ImageValues counts 16-bit values while memcpy counts bytes, hence the sizeof factor: 4
    // values of 2 bytes make 8 bytes a texel.
    if (dilate)
        DilateAndDownsampleRGBAHalf(image, width, height, halvings, dilationPasses, output, chartValues);
    else
        std::memcpy(output, image, ImageValues(width, height, kEmissionTexelValues) * sizeof(uint16_t));
}

bool RenderAlbedoToBuffer(int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                          uint8_t* output, int32_t halvings, int32_t dilationPasses, int32_t flags, bool dilate,
                          const uint32_t* chartValues)
{
    QUARN_FAIL_RETURN_IF(!HasGIGraphicsDevice(), false, kGINoGraphicsDeviceMessage);
    if (g_MetaRenderer == nullptr)
        return false;
    dynamic_array<uint8_t> image(ImageValues(width, height, Enlighten::kTexelAlbedoBytes), kMemTempAlloc);
    if (!g_MetaRenderer->RenderMetaToImage(GIRenderMode::Albedo, entries, entryCount, flags, image.data(), width,
                                           height, true))
        return false;
    PostProcessAlbedoImage(image.data(), width, height, output, halvings, dilationPasses, dilate, chartValues);
    return true;
}

bool RenderEmissionToBuffer(int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                            uint16_t* output, int32_t halvings, int32_t dilationPasses, int32_t flags, bool dilate,
                            const uint32_t* chartValues)
{
    // Flags of 9 (albedo and first UV channel) share no bit with the emission mask 6, so they fail
    // here before anything is allocated.
    if (g_MetaRenderer == nullptr || (flags & (kGIRenderRealtimeEmission | kGIRenderBakedEmission)) == 0)
        return false;
    dynamic_array<uint16_t> image(ImageValues(width, height, kEmissionTexelValues), kMemTempAlloc);
    if (!g_MetaRenderer->RenderMetaToImage(GIRenderMode::Emission, entries, entryCount, flags, image.data(), width,
                                           height, false))
        return false;
    PostProcessEmissionImage(image.data(), width, height, output, halvings, dilationPasses, dilate, chartValues);
    return true;
}
