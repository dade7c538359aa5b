// The application controller's rendering side: the rendering-API choice, the graphics device's
// start-up and present callbacks, and the C-level accessors the graphics devices call. The frames
// themselves are the headless display link's (FrameDriver/).
#include "Classes/QuarnAppController.h"

#include "Classes/FrameDriver/FrameDriver.h"
#include "Classes/PlayerRun.h"
#include "Classes/UI/QuarnView.h"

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
    flags.renderingInited = true;
    ShouldAttachRenderDelegate();
    if (m_RenderDelegate != nullptr)
        m_RenderDelegate->MainDisplayInited();
    if (m_QuarnView)
        m_QuarnView->RecreateRenderingSurface();
    m_AllowScreenshot = true;
}

bool QuarnAppController::CallbackPresent()
{
    // The frame showGameUI runs, and any frame while resigned, is drawn and not shown.
    if (GetShellRenderFlags().skipPresent || m_DidResignActive)
        return false;
    ++m_FramesPresented;
    return true;
}

void QuarnAppController::CallbackFramerateChange(int32_t framesPerSecond)
{
    if (FrameDriver* driver = GetPlayerRun().frameDriver)
        driver->CallbackFramerateChange(framesPerSecond);
}

int32_t QuarnSelectedRenderingAPI()
{
    const QuarnAppController* controller = GetAppController();
    return controller != nullptr ? static_cast<int32_t>(GetPlayerRun().renderingAPI.Get()) : 0;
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

// No Metal device exists on this host, and the OpenGL ES context and the main display's buffers are
// the display code's: these answer none until it hands them over.
void* GetMetalBundle()
{
    return nullptr;
}
void* GetMetalDevice()
{
    return nullptr;
}
void* GetMainDisplayCommandQueue()
{
    return nullptr;
}
void* GetMainDisplayDrawableCommandQueue()
{
    return nullptr;
}
