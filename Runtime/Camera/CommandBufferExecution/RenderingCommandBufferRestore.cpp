// The device state a command buffer's execution saves before its commands and puts back after them:
// depth bias, scissor, render targets, matrices and the shadow map's sampling the commands changed.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecuteInternal.h"

#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace RenderingCommandBufferExecuteCpp
{
void SavedDeviceState::Save(GfxDevice& device)
{
    device.GetGlobalDepthBias(depthBias, slopeBias);
    scissorEnabled = device.IsScissorEnabled();
    scissor = device.GetScissorRect();
    device.GetActiveRenderSurfaces(colors, depth);
    // At least one colour slot is counted, so an active count of 0 still has slot 0 put back
    // later.
    colorCount = std::max(device.GetActiveRenderTargetCount(), 1);
    activeTexture = RenderTexture::GetActive(0);
    cubeFace = device.GetCurrentCubemapFace();
    world = device.GetWorldMatrix();
    view = device.GetViewMatrix();
    projection = device.GetProjectionMatrix();
}

// Needs a Save first. Depth bias and matrices are put back on every call; shadow map, render
// targets and scissor only if `changes` says the commands touched them.
void SavedDeviceState::PutBack(GfxDevice& device, const Changes& changes, ShaderPassContext& passContext,
                               uint8_t executing) const
{
    if (changes.shadowMap != nullptr)
    {
        // The sampling mode goes back to 0 and not to a saved value; only the filter mode was
        // recorded.
        changes.shadowMap->SetShadowSamplingMode(0);
        changes.shadowMap->SetFilterMode(changes.shadowMapFilterMode);
    }
    if (changes.renderTargets)
    {
        RenderSurfaceBase* surfaces[kMaxSupportedRenderTargets] = {};
        for (int32_t i = 0; i < colorCount; ++i)
            surfaces[i] = colors[i].object;
        SetActiveRenderTargets(static_cast<uint32_t>(colorCount), surfaces, depth.object, activeTexture, 0, cubeFace, 0,
                               0);
    }
    passContext.commandBufferExecuting = executing;
    device.SetGlobalDepthBias(depthBias, slopeBias);
    if (changes.scissor)
    {
        // If scissoring was off at Save, the saved rectangle is not applied; the scissor is just
        // turned off.
        if (scissorEnabled)
            device.SetScissorRect(scissor);
        else
            device.DisableScissor();
    }
    // Projection first, then view, as in the SetViewProjectionMatrices command. The derived
    // built-ins come last because they depend on these matrices.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    UpdateCameraDerivedBuiltins(device);
    UpdateBillboardCameraParams(device, passContext);
}
} // namespace RenderingCommandBufferExecuteCpp
