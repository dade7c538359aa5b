// The application controller's rendering side: the rendering-API choice, the graphics device's
// start-up and present callbacks, the frame's work before the shell events, and the C-level accessors
// the graphics devices call. The frames themselves are the headless display link's (FrameDriver/).
#include "Classes/QuarnAppController.h"

#include "Classes/FrameDriver/FrameDriver.h"
#include "Classes/PlayerRun.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesHelper.h"
#include "Classes/UI/QuarnView.h"
#include "PlatformDependent/PlatformDisplay/SurfaceSettings.h"
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"
#include "Runtime/GfxDeviceMetal/MetalPlatformObjects.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESFramebuffers.h"
#include "StandIns/GLES/RenderingAPISelection.h"

RenderingAPI QuarnAppController::SelectRenderingAPI(const int32_t* engineRenderers, size_t count,
                                                    const RenderingAPICreators& creators)
{
    return GetPlayerRun().renderingAPI.Select(engineRenderers, count, creators);
}

RenderingAPI QuarnAppController::GetRenderingAPI() const
{
    return GetPlayerRun().renderingAPI.Get();
}

void QuarnAppController::CallbackGfxInited()
{
    ShellRenderFlags& flags = GetShellRenderFlags();
    InitMainDisplayRendering();
    if (GetSelectionGLESContext() != nullptr)
        InitRenderingGLES(GetSelectionGLESContext()->GetAPI());
    // Every display's context shares the engine's objects.
    DisplayManager::Instance().SetMainContext(GetSelectionGLESContext());
    flags.renderingInited = true;
    ShouldAttachRenderDelegate();
    // The record is the main connection's (none without an OpenGL ES device).
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    // Screen captures may read the main display from now on.
    if (main != nullptr)
        main->AllowScreenshots();
    SendMainDisplayInited(m_RenderDelegate, main != nullptr ? main->GetSurface() : nullptr);
    if (m_QuarnView)
        m_QuarnView->RecreateRenderingSurface();
    m_AllowScreenshot = true;
}

void QuarnAppController::SetRenderDelegate(RenderPluginDelegate* delegate)
{
    m_RenderDelegate = delegate;
    // The surfaces' present path tells the same delegate of each resolved frame.
    SetFrameResolvedDelegateGLES(delegate);
}

bool QuarnAppController::CallbackPresent()
{
    // The frame showGameUI runs, and any frame while resigned, is drawn and not shown; the main
    // display's rebuilds asked for before it still run once the device finished it.
    if (GetShellRenderFlags().skipPresent || m_DidResignActive)
    {
        ApplyMainDisplayChangesGLES();
        return false;
    }
    ++m_FramesPresented;
    // The main display is presented by the thread that owns the device (its context is current there);
    // the rest of the display table is the main thread's: a present from the graphics worker thread
    // has the other displays presented before the next frame.
    PresentMainDisplayGLES();
    if (CurrentThread::IsMainThread())
        DisplayManager::Instance().PresentNonMainDisplays();
    else
        m_DisplaysPresentPending = true;
    return true;
}

void QuarnAppController::CallbackFramerateChange(int32_t framesPerSecond)
{
    if (FrameDriver* driver = GetPlayerRun().frameDriver)
        driver->CallbackFramerateChange(framesPerSecond);
}

void QuarnAppController::PrepareRepaint()
{
    if (m_DisplaysPresentPending.exchange(false))
        DisplayManager::Instance().PresentNonMainDisplays();
    // Sizes a rebuild on the device's thread changed reach the display list here.
    DisplayManager::Instance().RefreshDisplaySizes();
    if (!m_QuarnView)
        return;
    CheckOrientationRequest();
    m_QuarnView->RecreateRenderingSurfaceIfNeeded();
    m_QuarnView->ProcessKeyboard();
}

namespace QuarnAppControllerRendering
{
// What the engine wants of the main display's surface now: its rendering resolution (the requested
// one, else the screen's) and the settings' answers.
RenderingSurfaceParams WantedMainSurface()
{
    const ScreenStateView screen = GetScreenStateView();
    RenderingSurfaceParams params;
    params.msaaSamples = SurfaceMsaaSampleCount(1);
    params.renderWidth = screen.requestedWidth > 0 ? screen.requestedWidth : screen.currentWidth;
    params.renderHeight = screen.requestedHeight > 0 ? screen.requestedHeight : screen.currentHeight;
    params.srgb = SurfaceWantsLinear() ? 1 : 0;
    params.wideColor = SurfaceWantsWideColor() ? 1 : 0;
    params.metalFramebufferOnly = SurfaceFramebufferOnly() ? 1 : 0;
    params.disableDepthAndStencil = SurfaceDepthDisabled() ? 1 : 0;
    return params;
}

void PresentFromDevice(const GLESFrameStatistics&)
{
    NotifyPresent();
}
} // namespace QuarnAppControllerRendering

QuarnViewHooks QuarnAppController::MakeViewHooks()
{
    QuarnViewHooks hooks;
    hooks.runOneFrame = [this] {
        if (m_RunOneFrame)
            m_RunOneFrame();
    };
    hooks.isPlayerPaused = [this] { return m_Calls.isPaused(); };
    hooks.wantedSurface = &QuarnAppControllerRendering::WantedMainSurface;
    hooks.currentSurface = [this] { return GetMainSurface(); };
    hooks.supportsMSAA = [] { return GetGLESSurfaceSupport().msaa; };
    hooks.recreateSurface = [this](const RenderingSurfaceParams& params) {
        // The record says what the engine asked of the surface. The surface's context is the device's:
        // the rebuild runs on the device's thread after its next present (the frame the view runs next
        // is drawn and not shown, so the first frame shown is drawn into the rebuilt surface).
        m_MainSurface = params;
        m_HasMainSurface = true;
        if (DisplayConnection* main = DisplayManager::Instance().MainDisplay(); main != nullptr && main->GetSurface())
            main->RequestSurfaceRebuild(params);
    };
    hooks.beforeRecreate = [this](RenderingSurfaceParams& params) {
        SendBeforeMainDisplaySurfaceRecreate(m_RenderDelegate, &params);
    };
    hooks.afterRecreate = [this] {
        SendAfterMainDisplaySurfaceRecreate(m_RenderDelegate);
    };
    return hooks;
}

int32_t QuarnSelectedRenderingAPI()
{
    const PlayerRenderingAPI& api = GetPlayerRun().renderingAPI;
    return GetAppController() != nullptr && api.IsSelected() ? static_cast<int32_t>(api.Get()) : 0;
}

void NotifyGfxInited()
{
    if (QuarnAppController* controller = GetAppController())
        controller->CallbackGfxInited();
}

bool NotifyPresent()
{
    QuarnAppController* controller = GetAppController();
    return controller != nullptr && controller->CallbackPresent();
}

void NotifyFramerateChange(int32_t framesPerSecond)
{
    if (QuarnAppController* controller = GetAppController())
        controller->CallbackFramerateChange(framesPerSecond);
}

void InitMainDisplayRendering()
{
    // Made already when the OpenGL ES device started; without a selection context (Metal, no API)
    // there is nothing to make.
    GetMainDisplayProviderGLES().InitRendering(GetSelectionGLESContext());
}

GLESContext* GetEAGLContext()
{
    return GetSelectionGLESContext();
}

uint32_t GetMainDisplaySystemColorBuffer()
{
    uint32_t name = 0;
    if (const DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        main->ReadSurface([&name](const QuarnDisplaySurfaceGLES& surface) { name = surface.systemColorRenderbuffer; });
    return name;
}

uint32_t GetMainDisplaySystemDepthBuffer()
{
    uint32_t name = 0;
    if (const DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        main->ReadSurface([&name](const QuarnDisplaySurfaceGLES& surface) { name = surface.depthRenderbuffer; });
    return name;
}

void SetMainDisplayBackBuffer()
{
    const MainDisplaySurfaceGLES surface = GetMainDisplaySurfaceGLES();
    if (surface.context != nullptr && GLESContext::GetCurrentContext() == surface.context)
        GLESBindDrawFramebuffer(surface.framebuffer);
}

void EndDisplayFrameRendering()
{
    DisplayManager::Instance().EndFrameRendering();
}

void InstallShellPresentHook()
{
    SetPresentFrameHookGLES(&QuarnAppControllerRendering::PresentFromDevice);
}

void RemoveShellPresentHook()
{
    SetPresentFrameHookGLES(nullptr);
}

namespace QuarnAppControllerRendering
{
// The framework bundle has no object of its own here: a marker stands for it.
const char kMetalBundle[] = "/System/Library/Frameworks/Metal.framework";

bool MetalChosen()
{
    return QuarnSelectedRenderingAPI() == kRenderingAPIMetal;
}
} // namespace QuarnAppControllerRendering

// Metal is only ever the Metal stand-in's ("-metal-standin").
void* GetMetalBundle()
{
    return QuarnAppControllerRendering::MetalChosen() ? const_cast<char*>(QuarnAppControllerRendering::kMetalBundle)
                                                      : nullptr;
}

void* GetMetalDevice()
{
    return QuarnAppControllerRendering::MetalChosen() ? KeepMetalSystemDevice() : nullptr;
}

void* GetMainDisplayCommandQueue()
{
    return QuarnAppControllerRendering::MetalChosen() ? GetMainMetalDisplayQueue(false) : nullptr;
}

void* GetMainDisplayDrawableCommandQueue()
{
    return QuarnAppControllerRendering::MetalChosen() ? GetMainMetalDisplayQueue(true) : nullptr;
}

void ReleaseMetalObjects()
{
    ReleaseMetalPlatformObjects();
}
