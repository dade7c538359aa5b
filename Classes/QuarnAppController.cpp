#include "Classes/QuarnAppController.h"

#include "Classes/FrameDriver/FrameDriver.h"
#include "Classes/FrameDriver/PlayerFrameOptions.h"
#include "Classes/FrameDriver/PlayerRenderingAPI.h"
#include "Classes/PlayerShell.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace QuarnAppControllerCpp
{
QuarnAppController* s_Controller = nullptr;

bool ReadCustomBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->iosUseCustomAppBackgroundBehavior;
}

void Print(const char* line)
{
    printf("%s\n", line);
    fflush(stdout);
}
} // namespace QuarnAppControllerCpp

PlayerShellCalls PlayerShellCalls::Default()
{
    return PlayerShellCalls{&InitPlayerNoGraphics,  &InitPlayerGraphics, &LoadFirstScene,
                            &ShutdownPlayer,        &IsPlayerPaused,     &QuarnPause,
                            &QuarnAppControllerCpp::ReadCustomBackgroundBehavior};
}

QuarnAppController::QuarnAppController(const char* applicationFolder, const PlayerShellCalls& calls)
    : m_ApplicationFolder(applicationFolder), m_Calls(calls)
{
    assert(QuarnAppControllerCpp::s_Controller == nullptr && "one application controller at a time");
    QuarnAppControllerCpp::s_Controller = this;
}

QuarnAppController::~QuarnAppController()
{
    if (QuarnAppControllerCpp::s_Controller == this)
        QuarnAppControllerCpp::s_Controller = nullptr;
}

bool QuarnAppController::WillFinishLaunching()
{
    return true;
}

bool QuarnAppController::DidFinishLaunching()
{
    QuarnAppControllerCpp::Print("-> applicationDidFinishLaunching()");
    m_Calls.initNoGraphics(m_ApplicationFolder);
    // The rendering-API choice, the window, the view, the display connection, the UI and the
    // keyboard have no stand-in on this host yet.
    PreStartQuarn();
    return true;
}

void QuarnAppController::DidBecomeActive()
{
    QuarnAppControllerCpp::Print("-> applicationDidBecomeActive()");
    if (m_AppReady)
    {
        // A pause that came from the resign is lifted; one the game made stays.
        if (m_Calls.isPaused() && !m_WasPausedAtResign)
            m_Calls.pause(false);
    }
    else if (!m_StartScheduled)
    {
        m_StartScheduled = true;
        m_StartPending = true;
    }
    m_DidResignActive = false;
}

void QuarnAppController::WillResignActive()
{
    QuarnAppControllerCpp::Print("-> applicationWillResignActive()");
    if (m_AppReady)
    {
        m_WasPausedAtResign = m_Calls.isPaused();
        if (!m_WasPausedAtResign && !m_Calls.useCustomBackgroundBehavior())
        {
            // The pause message would reach scripts in one more frame here; no frame driver exists.
            m_Calls.pause(true);
        }
    }
    m_DidResignActive = true;
}

void QuarnAppController::DidEnterBackground()
{
    QuarnAppControllerCpp::Print("-> applicationDidEnterBackground()");
}

void QuarnAppController::WillEnterForeground()
{
    QuarnAppControllerCpp::Print("-> applicationWillEnterForeground()");
}

void QuarnAppController::DidReceiveMemoryWarning()
{
    QuarnAppControllerCpp::Print("WARNING -> applicationDidReceiveMemoryWarning()");
}

void QuarnAppController::WillTerminate()
{
    QuarnAppControllerCpp::Print("-> applicationWillTerminate()");
    m_Calls.shutdown();
}

void QuarnAppController::StartQuarn()
{
    if (m_AppReady)
        ErrorString("[QuarnAppController startQuarn:] called after Quarn has been initialized");
    m_Calls.initGraphics();
    m_Calls.loadFirstScene();
    // Showing the game UI makes the application ready; the display link would start frames next.
    m_AppReady = true;
}

bool QuarnAppController::RunScheduledCalls()
{
    if (!m_StartPending)
        return false;
    m_StartPending = false;
    StartQuarn();
    return true;
}

void QuarnAppController::SetQuitHandler(void (*handler)(void*), void* userData)
{
    m_QuitHandler = handler;
    m_QuitHandlerData = userData;
}

QuarnAppController* GetAppController()
{
    return QuarnAppControllerCpp::s_Controller;
}

void QuitApplication()
{
    QuarnAppController* controller = GetAppController();
    if (controller != nullptr)
    {
        controller->SetDidResignActive();
        if (controller->HasQuitHandler())
        {
            controller->CallQuitHandler();
            return;
        }
    }
    fflush(nullptr);
    exit(0);
}

namespace QuarnAppControllerFrames
{
FrameDriver* s_Driver = nullptr;

// The shell's frame: one run of the player loop; a quit request ends the frames after it.
void PlayerFrame()
{
    PlayerLoop();
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->IsQuitRequested() && s_Driver != nullptr)
        s_Driver->RequestStop();
}

const char* RenderingAPIName(RenderingAPI api)
{
    switch (api)
    {
    case kRenderingAPIOpenGLES2:
        return "OpenGL ES 2";
    case kRenderingAPIOpenGLES3:
        return "OpenGL ES 3";
    case kRenderingAPIMetal:
        return "Metal";
    default:
        return "none";
    }
}

// The build's graphics API list chooses the API once the build settings are loaded.
void SelectRenderingAPIFromBuildSettings()
{
    const BuildSettings* build = GetBuildSettingsIfPresent();
    const RenderingAPI api = build != nullptr
                                 ? SelectPlayerRenderingAPI(build->GetGraphicsAPIs().data(), build->GetGraphicsAPIs().size())
                                 : SelectPlayerRenderingAPI(nullptr, 0);
    printf("Rendering API: %s\n", RenderingAPIName(api));
}
} // namespace QuarnAppControllerFrames

int RunApplicationMain(QuarnAppController& controller)
{
    using namespace QuarnAppControllerFrames;
    controller.WillFinishLaunching();
    controller.DidFinishLaunching();
    SelectRenderingAPIFromBuildSettings();
    controller.DidBecomeActive();
    while (controller.RunScheduledCalls())
    {
    }
    int status = 0;
    PlayerFrameOptions options;
    if (ReadPlayerFrameOptions(options))
    {
        // The display link: frames until the quit request, or exactly "-frames N" stepped frames.
        FrameDriverHooks hooks;
        hooks.isPlayerPaused = IsPlayerPaused;
        hooks.playerFrame = PlayerFrame;
        FrameDriver driver(options.mode, hooks);
        s_Driver = &driver;
        const int64_t frames = driver.Run(options.frameCount);
        s_Driver = nullptr;
        printf("Frames run: %lld (%s)\n", static_cast<long long>(frames),
               options.mode == FrameDriverMode::Stepped ? "stepped" : "real time");
    }
    else
        status = 1;
    controller.WillResignActive();
    controller.DidEnterBackground();
    controller.WillTerminate();
    ResetPlayerRenderingAPI();
    return status;
}
