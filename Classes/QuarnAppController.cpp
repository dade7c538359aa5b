#include "Classes/QuarnAppController.h"


#include "Classes/FrameDriver/FrameDriver.h"
#include "Classes/FrameDriver/PlayerFrameOptions.h"
#include "Classes/FrameDriver/PlayerRenderingAPI.h"
#include "Classes/HeadlessView.h"
#include "Classes/PlayerRunSummary.h"
#include "Classes/PlayerShell.h"
#include "Classes/RunDriverNatives.h"
#include "PlatformDependent/iPhonePlayer/Input/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "PlatformDependent/iPhonePlayer/Input/ScriptedInputDelivery.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/TouchScript.h"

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

namespace QuarnAppControllerFrames
{
void RepaintOnce();
} // namespace QuarnAppControllerFrames

PlayerShellCalls PlayerShellCalls::Default()
{
    PlayerShellCalls calls{&InitPlayerNoGraphics,
                           &InitPlayerGraphics,
                           &LoadFirstScene,
                           &ShutdownPlayer,
                           &QuarnIsPaused,
                           [](bool paused) { QuarnPause(paused ? 1 : 0); },
                           &QuarnAppControllerCpp::ReadCustomBackgroundBehavior};
    calls.willPause = &QuarnWillPause;
    calls.willResume = &QuarnWillResume;
    calls.repaint = &QuarnAppControllerFrames::RepaintOnce;
    calls.setFocus = &QuarnSetPlayerFocus;
    calls.layOutView = &LayOutHeadlessView;
    return calls;
}

QuarnAppController::QuarnAppController(const char* applicationFolder, const PlayerShellCalls& calls)
    : m_ApplicationFolder(applicationFolder), m_Calls(calls)
{
    QUARN_ASSERT(QuarnAppControllerCpp::s_Controller == nullptr && "one application controller at a time");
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
    // The view is made once the screen manager exists, and its layout reports its size there.
    if (m_Calls.layOutView != nullptr)
        m_Calls.layOutView();
    // The rendering-API choice, the window, the display connection, the UI and the keyboard have
    // no stand-in on this host yet.
    PreStartQuarn();
    return true;
}

void QuarnAppController::DidBecomeActive()
{
    QuarnAppControllerCpp::Print("-> applicationDidBecomeActive()");
    if (m_AppReady && !m_PlayerQuit)
    {
        // A pause that came from the resign is lifted; one the game made stays.
        if (m_Calls.isPaused() && !m_WasPausedAtResign)
        {
            if (m_Calls.willResume != nullptr)
                m_Calls.willResume();
            m_Calls.pause(false);
        }
        if (m_Calls.setFocus != nullptr)
            m_Calls.setFocus(true);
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
    if (m_AppReady && !m_PlayerQuit)
    {
        if (m_Calls.setFocus != nullptr)
            m_Calls.setFocus(false);
        m_WasPausedAtResign = m_Calls.isPaused();
        if (!m_WasPausedAtResign && !m_Calls.useCustomBackgroundBehavior())
        {
            // The pause message is delivered inside one more frame, before the pause itself.
            if (m_Calls.willPause != nullptr)
                m_Calls.willPause();
            if (m_Calls.repaint != nullptr)
                m_Calls.repaint();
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
    if (!m_PlayerQuit)
        m_Calls.shutdown();
}

void QuarnAppController::QuitFromFrame()
{
    if (m_PlayerQuit)
        return;
    m_PlayerQuit = true;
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
    exit(controller != nullptr ? controller->GetExitCode() : 0);
}

namespace QuarnAppControllerFrames
{
FrameDriver* s_Driver = nullptr;
int64_t s_FrameLimit = -1; // "-frames N": the quit flag rises after the N-th frame
int64_t s_FramesRun = 0;
TouchScriptPlayer* s_TouchScript = nullptr;
double s_FramesStart = 0.0;
// Frame touches seen by phase while a touch script plays (reported at the end of the frames).
int64_t s_TouchPhaseCounts[5] = {};

void CountFrameTouches()
{
    for (uint32_t i = 0; i < GetTouchCount(); ++i)
    {
        Touch touch;
        if (GetTouch(i, touch) && static_cast<uint32_t>(touch.phase) < 5)
            ++s_TouchPhaseCounts[static_cast<uint32_t>(touch.phase)];
    }
}

// The shell's events before each frame: the touch script's touches up to the frame's time. They
// wait for the first frame that samples input, whose reset would otherwise drop them.
void DeliverShellEvents()
{
    // A microsecond of slack: the clock's frame times are sums of 1/30 s steps from an arbitrary
    // start, so an event at 0.1 s must not miss the frame at 0.0999999 s.
    constexpr double kSlack = 1e-6;
    if (s_TouchScript != nullptr && IsInputSamplingStarted())
        s_TouchScript->DeliverUntil(GetTimeSinceStartup() - s_FramesStart + kSlack, GetScriptedInputDeliveries());
}

// The shell's frame: the deferred platform work, one run of the player loop, then the quit flag.
void PlayerFrame()
{
    RunDeferredPlatformStep();
    if (s_TouchScript != nullptr)
        CountFrameTouches();
    PlayerLoop();
    ++s_FramesRun;
    const bool lastFrame = s_FrameLimit >= 0 && s_FramesRun >= s_FrameLimit;
    if (ShouldQuit() || lastFrame)
    {
        // While the scene's objects are still alive.
        printf("%s\n", MakeRunSummary(s_FramesRun).c_str());
        printf("Quit flag after frame %lld: shutting the player down\n", static_cast<long long>(s_FramesRun));
        QuarnAppController* controller = GetAppController();
        if (controller != nullptr)
        {
            controller->SetExitCode(GetQuitExitCode()); // before the shut-down takes the input manager
            controller->QuitFromFrame();
        }
        QuitApplication();
    }
}

// A stepped frame lasts one fixed time step: each frame runs exactly one fixed update, so a run in
// frames is a run in simulation steps.
double FixedStepPeriod()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? static_cast<double>(time->GetFixedDeltaTime()) : 0.0;
}

// The one more repaint of the resign: a frame of the live display link, if frames run.
void RepaintOnce()
{
    if (s_Driver != nullptr)
        s_Driver->Repaint();
}

void StopFrames(void*)
{
    if (s_Driver != nullptr)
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

// The build's graphics API list chooses the API once the build settings are loaded; the platform
// layer keeps the choice for the graphics device's start-up. "-nographics" makes no choice: the
// player then runs on the null device.
void SelectRenderingAPIFromBuildSettings()
{
    if (HasARGV("nographics"))
    {
        printf("Rendering API: none chosen (-nographics)\n");
        return;
    }
    const BuildSettings* build = GetBuildSettingsIfPresent();
    const RenderingAPI api = build != nullptr
                                 ? SelectPlayerRenderingAPI(build->GetGraphicsAPIs().data(), build->GetGraphicsAPIs().size())
                                 : SelectPlayerRenderingAPI(nullptr, 0);
    SetSelectedGraphicsAPI(api);
    printf("Rendering API: %s\n", RenderingAPIName(api));
}
} // namespace QuarnAppControllerFrames

int RunApplicationMain(QuarnAppController& controller)
{
    using namespace QuarnAppControllerFrames;
    InstallQuitSignalHandlers();
    // "-desktop": a mouse, keys and game pads for development and tests; a device has touches only.
    if (HasARGV("desktop"))
    {
        DeviceProfile profile = GetDeviceProfile();
        profile.desktop = true;
        SetDeviceProfile(profile);
        printf("Desktop input: mouse, keys and game pads\n");
    }
    controller.WillFinishLaunching();
    controller.DidFinishLaunching();
    SelectRenderingAPIFromBuildSettings();
    controller.DidBecomeActive();
    while (controller.RunScheduledCalls())
    {
    }
    int status = 0;
    PlayerFrameOptions options;
    TouchScriptPlayer touchScript;
    const bool hasTouchScript = HasARGV("touchscript");
    bool touchScriptRead = true;
    if (hasTouchScript)
    {
        const core::string path = GetFirstValueForARGV("touchscript");
        touchScriptRead = touchScript.LoadFile(path.c_str());
        if (touchScriptRead)
            printf("Touch script: %s, %zu events\n", path.c_str(), touchScript.GetEventCount());
    }
    // The build script is read whole before the first frame too: a bad line runs nothing.
    if (!touchScriptRead || !ReadRunOptions())
        status = 1;
    else if (ReadPlayerFrameOptions(options))
    {
        // The display link: frames until the quit flag, which the last of "-frames N" raises too.
        FrameDriverHooks hooks;
        hooks.deliverShellEvents = DeliverShellEvents;
        hooks.isPlayerPaused = QuarnIsPaused;
        hooks.sampleInputDevices = SampleInputDevices;
        hooks.playerFrame = PlayerFrame;
        hooks.applicationTargetFrameRate = GetEngineTargetFrameRate;
        hooks.steppedFramePeriod = FixedStepPeriod;
        FrameDriver driver(options.mode, hooks);
        s_Driver = &driver;
        // A rate script code sets changes the frame interval before the next frame.
        ConnectTargetFrameRateToFrameDriver(&driver);
        s_FrameLimit = options.frameCount;
        s_FramesRun = 0;
        s_FramesStart = GetTimeSinceStartup();
        s_TouchScript = hasTouchScript ? &touchScript : nullptr;
        const bool ownsQuitHandler = !controller.HasQuitHandler();
        if (ownsQuitHandler)
            controller.SetQuitHandler(&StopFrames, nullptr);
        const int64_t frames = driver.Run(options.frameCount);
        printf("Frames run: %lld (%s)\n", static_cast<long long>(frames),
               options.mode == FrameDriverMode::Stepped ? "stepped" : "real time");
        if (hasTouchScript)
            printf("Frame touches from the touch script: %lld began, %lld moved, %lld stationary, %lld ended, "
                   "%lld cancelled\n",
                   static_cast<long long>(s_TouchPhaseCounts[0]), static_cast<long long>(s_TouchPhaseCounts[1]),
                   static_cast<long long>(s_TouchPhaseCounts[2]), static_cast<long long>(s_TouchPhaseCounts[3]),
                   static_cast<long long>(s_TouchPhaseCounts[4]));
        if (ownsQuitHandler)
            controller.SetQuitHandler(nullptr, nullptr);
        s_TouchScript = nullptr;
        s_FrameLimit = -1;
        ConnectTargetFrameRateToFrameDriver(nullptr);
        s_Driver = nullptr;
        status = controller.GetExitCode();
    }
    else
        status = 1;
    ClearRunOptions();
    // After a quit the player is gone: the resign reaches no player, it is only reported.
    if (controller.HasPlayerQuit())
        QuarnAppControllerCpp::Print("-> applicationWillResignActive()");
    else
        controller.WillResignActive();
    controller.DidEnterBackground();
    controller.WillTerminate();
    ResetPlayerRenderingAPI();
    ResetSelectedGraphicsAPI();
    return status;
}
