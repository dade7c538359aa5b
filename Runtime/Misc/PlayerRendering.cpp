/*
 * Draws and presents the frame in two loop steps that share the device's frame: the first opens it
 * when none is open, the second ends and presents it. Two flags outlive the frame, one for the
 * null-device notice and one for the finished splash, until the reset clears both. A separate
 * query tells the director beforehand whether the drawing step will draw.
 */
#include "Runtime/Misc/PlayerRendering.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PerformanceFrameHook.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Misc/SplashScreen.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"

namespace PlayerRenderingCpp
{
bool s_NullDeviceNoticeGiven = false;
bool s_SplashFinished = false;
constexpr int32_t kDisplayCount = 1; // this platform has one display
} // namespace PlayerRenderingCpp

void PlayerFinishFrameRendering()
{
    using namespace PlayerRenderingCpp;
    // Once per frame, rendering or not: temporaries unused for 15 frames go.
    if (RenderBufferManager* buffers = GetRenderBufferManager())
        buffers->GarbageCollect(RenderBufferManager::kFrameCollectionThreshold);
    RenderManager* manager = GetRenderManagerPtr();
    if (!IsGfxDevice() || manager == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    // The null device is known by its renderer type, asked of the real device when there is one
    // and of the current device otherwise.
    if ((real != nullptr ? real : &device)->GetRenderer() == kGfxRendererNull)
    {
        if (!s_NullDeviceNoticeGiven)
            LogString("No graphics device (-nographics): cameras are not rendered.");
        s_NullDeviceNoticeGiven = true;
        return;
    }
    QUARN_WARN_RETURN_VOID_IF(!device.IsValidState(),
                              "Skipped rendering frame because GfxDevice is in invalid state (device lost)");
    // The matrices the motion-vector pass recorded last frame become this frame's previous ones.
    if (manager->AnyCameraWantsMotionVectors())
        manager->UpdateCameraMotionVectorMatrices();
    device.SetSRGBWrite(GetActiveColorSpace() == 1);
    // Off-screen cameras go first, so a display camera that samples their textures sees this
    // frame's image.
    manager->RenderOffscreenCameras();
    // Null selects the back buffer again, whatever target the off-screen cameras left active.
    RenderTexture::SetActive(nullptr);
    // A frame may be open already; a second BeginFrame would have no matching EndFrame, as the
    // present step ends just one.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    const PlayerLoopModuleHooks& hooks = GetPlayerLoopStepTable().hooks;
    for (int32_t display = 0; display < kDisplayCount; ++display)
    {
        if (GetScreenManagerPtr() != nullptr)
            SetupPixelCorrectCoordinates(display);
        // Later draws land on top: cameras, then the canvas hook, then the GUI hook. Either hook
        // may be null.
        manager->RenderCameras(display);
        if (hooks.canvasRenderDisplay != nullptr)
            hooks.canvasRenderDisplay(display);
        if (hooks.guiRenderDisplay != nullptr)
            hooks.guiRenderDisplay(display);
    }
    // Realtime reflection probes take their frame's steps after the cameras.
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->Update();
    // The splash shows over the first frames until it is done; then its engine logo goes.
    if (!s_SplashFinished)
    {
        // Tested before drawing, so the frame that finds the splash finished frees the logo and
        // draws no splash. The flag then skips this block on later frames. The argument to
        // DrawSplashScreen is true for states ordered before FadingOut.
        s_SplashFinished = IsSplashScreenFinished();
        if (s_SplashFinished)
            UnloadSplashScreenLogo();
        else
            DrawSplashScreen(static_cast<int32_t>(GetSplashScreenState()) < static_cast<int32_t>(SplashState::FadingOut));
    }
}

void PlayerPresentAfterDraw()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    // Nothing was drawn on the null device; its counts (0) are final too.
    if ((real != nullptr ? real : &device)->GetRenderer() != kGfxRendererNull)
    {
        // The drawing step opens no frame when it skips a lost device, so ending is conditional
        // while presenting is not.
        if (device.IsInsideFrame())
            device.EndFrame();
        device.PresentFrame();
    }
    InvokePerformanceFrameHook();
}

void ResetPlayerRenderingNotice()
{
    PlayerRenderingCpp::s_NullDeviceNoticeGiven = false;
    // Cleared together with the splash itself: left true, it would keep a restarted splash from
    // being drawn.
    PlayerRenderingCpp::s_SplashFinished = false;
    ResetSplashScreen();
}

bool PlayerRendersFrame()
{
    if (!IsGfxDevice() || GetRenderManagerPtr() == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    // These tests and the two above mirror the early returns of PlayerFinishFrameRendering. Change
    // both together, or the director's graphs and the drawn frames fall out of step.
    return (real != nullptr ? real : &device)->GetRenderer() != kGfxRendererNull && device.IsValidState();
}

void RegisterPlayerRenderingStep()
{
    SetDirectorRenderFrameQuery(&PlayerRendersFrame);
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateFinishFrameRendering] = &PlayerFinishFrameRendering;
    GetPlayerLoopStepTable().callbacks[kPostLateUpdatePresentAfterDraw] = &PlayerPresentAfterDraw;
}
