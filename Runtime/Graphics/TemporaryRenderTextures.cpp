/*
 * Creates hidden render textures on demand and destroys them on release. Both
 * GetTemporaryRenderTexture forms end in the descriptor one, which adds the new texture's instance
 * ID to a shared list; ReleaseTemporaryRenderTexture accepts a texture if its ID is on that list
 * and takes it off. The list's length is the live count, so a texture destroyed by other means
 * stays counted.
 */
#include "Runtime/Graphics/TemporaryRenderTextures.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace TemporaryRenderTexturesCpp
{
// Instance IDs of the textures handed out.
dynamic_array<int32_t>& Live()
{
    // The list is made on first use and not deleted, so it outlives static destruction.
    static dynamic_array<int32_t>* s_Live = QUARN_NEW_ARGS(dynamic_array<int32_t>, kMemRenderer, kMemRenderer);
    return *s_Live;
}
} // namespace TemporaryRenderTexturesCpp

RenderTexture* GetTemporaryRenderTexture(const RenderTextureDescriptor& desc)
{
    RenderTexture* texture = Object::Produce<RenderTexture>();
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    texture->SetHideFlags(kHideFlagsHideAndDontSave);
    texture->SetRenderTextureDesc(desc);
    // Create comes after the descriptor is set, since the surfaces follow from it. On failure the
    // object is destroyed before its ID reaches the list, so the live count is unchanged.
    if (!texture->Create())
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    TemporaryRenderTexturesCpp::Live().push_back(texture->GetInstanceID());
    return texture;
}

RenderTextureDescriptor MakeTemporaryRenderTextureDesc(int32_t width, int32_t height, int32_t volumeDepth,
                                                       int32_t depthFormat, int32_t colorFormat, uint32_t poolFlags,
                                                       int32_t antiAliasing, uint32_t memorylessMode)
{
    RenderTextureDescriptor desc;
    desc.width = width;
    desc.height = height;
    desc.volumeDepth = volumeDepth;
    desc.depthFormat = depthFormat;
    desc.colorFormat = colorFormat;
    // A sample count of 0 or less becomes 1.
    desc.antiAliasing = std::max(antiAliasing, 1);
    desc.memorylessMode = memorylessMode;
    // The cube flag wins if both shape flags are set; the two-slice flag also replaces the
    // volumeDepth passed in.
    if ((poolFlags & kTempRTCubeMap) != 0)
        desc.dimension = kTexDimCube;
    else if ((poolFlags & kTempRTTwoSliceArray) != 0)
    {
        desc.dimension = kTexDim2DArray;
        desc.volumeDepth = 2;
    }
    if ((poolFlags & kTempRTDynamicallyScalable) != 0)
        desc.flags |= kRTFlagDynamicallyScalable;
    // The bit is written both ways, so the descriptor's default flags cannot contradict the colour
    // format.
    if (IsSRGBFormat(colorFormat))
        desc.flags |= kRTFlagSRGB;
    else
        desc.flags &= ~static_cast<uint32_t>(kRTFlagSRGB);
    return desc;
}

RenderTexture* GetTemporaryRenderTexture(int32_t width, int32_t height, int32_t volumeDepth, int32_t depthFormat,
                                         int32_t colorFormat, uint32_t poolFlags, int32_t antiAliasing,
                                         uint32_t memorylessMode)
{
    return GetTemporaryRenderTexture(MakeTemporaryRenderTextureDesc(width, height, volumeDepth, depthFormat,
                                                                    colorFormat, poolFlags, antiAliasing,
                                                                    memorylessMode));
}

void ReleaseTemporaryRenderTexture(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    dynamic_array<int32_t>& live = TemporaryRenderTexturesCpp::Live();
    auto at = std::find(live.begin(), live.end(), texture->GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(at == live.end(), "ReleaseTemporaryRenderTexture: the texture is not a temporary one");
    *at = live.back();
    // The last ID has just been copied into the freed place, so removal shifts nothing, but the
    // list's order is not kept.
    live.pop_back();
    DestroySingleObject(texture);
}

uint32_t GetTemporaryRenderTextureLiveCount()
{
    return static_cast<uint32_t>(TemporaryRenderTexturesCpp::Live().size());
}
