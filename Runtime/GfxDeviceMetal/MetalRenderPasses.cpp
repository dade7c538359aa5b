/*
 * Decides what happens to an attachment's contents when a pass ends and which part of a texture
 * the pass draws into. The first function adjusts the engine's store action to the surface and the
 * device before translating it; the second picks level, slice and plane by the surface's
 * dimension. Neither keeps any state.
 */
#include "Runtime/GfxDeviceMetal/MetalRenderPasses.h"

#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>

namespace MetalRenderPassesCpp
{
constexpr int32_t kLastCubeFace = 5;
} // namespace MetalRenderPassesCpp

MTLStoreAction ChooseStoreAction(uint8_t engineAction, uint32_t renderFlags, MTLStorageMode storage, bool hasResolve,
                                 bool forceResolve)
{
    const bool storeAndResolve = GetGraphicsCapsMetal().hasStoreAndResolve;
    uint8_t action = engineAction;
    // A main texture made single-sampled has nothing to resolve: it keeps what it drew.
    if ((renderFlags & kRenderFlagSingleSampledMain) != 0 && !storeAndResolve)
        action = kStoreActionStore;
    if (hasResolve)
    {
        // Memoryless storage cannot keep samples after the pass, so the resolved image is all that
        // can be saved.
        if (storage == MTLStorageMode::Memoryless || action == kStoreActionMemoryless)
            return MTLStoreAction::MultisampleResolve;
        // An attached resolve texture turns a plain store into a resolve, joined with a store
        // where the device can do both. Don't care stays as it is unless the resolve is forced.
        if (forceResolve || action == kStoreActionStore || action == kStoreActionStoreAndResolve)
            action = storeAndResolve ? kStoreActionStoreAndResolve : kStoreActionResolve;
    }
    else if (action == kStoreActionResolve || action == kStoreActionStoreAndResolve)
    {
        // With no resolve texture there is no target to resolve into, so the contents are stored
        // instead.
        return MTLStoreAction::Store;
    }
    switch (action)
    {
    case kStoreActionStore:
        return MTLStoreAction::Store;
    case kStoreActionResolve:
        return MTLStoreAction::MultisampleResolve;
    case kStoreActionStoreAndResolve:
        return MTLStoreAction::StoreAndMultisampleResolve;
    default:
        return MTLStoreAction::DontCare;
    }
}

void SetAttachmentSlice(MTLPassAttachment& attachment, const RenderSurfaceBase& surface, int32_t mip, int32_t face,
                        int32_t depthSlice, MTLTexture* texture)
{
    attachment.texture = texture;
    const int32_t levels = texture != nullptr ? static_cast<int32_t>(texture->descriptor().mipmapLevelCount) : 0;
    // With 5 levels, mip 7 becomes 4 and mip -1 becomes 0; a null texture gives level 0.
    attachment.level = levels > 0 ? static_cast<uint32_t>(std::clamp(mip, 0, levels - 1)) : 0;
    attachment.slice = 0;
    attachment.depthPlane = 0;
    switch (surface.dim)
    {
    case kTexDimCube:
        attachment.slice = static_cast<uint32_t>(std::clamp(face, 0, MetalRenderPassesCpp::kLastCubeFace));
        break;
    case kTexDim2DArray:
    case kTexDimCubeArray:
        // For cube arrays too the depth slice alone selects the slice, and the face is ignored.
        attachment.slice = static_cast<uint32_t>(std::max(depthSlice, 0));
        break;
    case kTexDim3D:
        attachment.depthPlane = static_cast<uint32_t>(std::max(depthSlice, 0));
        break;
    default:
        break;
    }
}
