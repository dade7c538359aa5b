#include "Classes/QuarnAppController.h"


#include "Classes/FrameDriver/FrameDriver.h"
#include "Classes/FrameDriver/FontAtlasCapture.h"
#include "Classes/FrameDriver/PlayerFrameOptions.h"
#include "Classes/FrameDriver/PlayerRenderingAPI.h"
#include "Classes/PlayerRun.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesHelper.h"
#include "Classes/Quarn/VideoPlayer.h"
#include "Classes/UI/MainQueue.h"
#include "Classes/UI/AVKitVideoPlayback.h"
#include "Classes/PlayerAudio.h"
#include "Classes/PlayerRunSummary.h"
#include "Classes/iPhone_Sensors.h"
#include "Modules/ParticleSystem/ParticleRunReport.h"
#include "Classes/PlayerShell.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "PlatformDependent/iPhonePlayer/SystemLogConsoleHook.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerFrameRendering.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Bootstrap/BootParameter.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/RunFaults.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/NotificationCenter.h"
#include "StandIns/UIKit/TouchScript.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace QuarnAppControllerCpp
{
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

// "-metal-standin" (or the boot configuration's key): the player tries Metal first, over the Metal
// stand-in, which records every command and draws nothing.
const BootParameter<bool> kMetalStandIn("metal-standin", false);
constexpr int32_t kMetalRenderer = 16;
} // namespace QuarnAppControllerCpp

namespace QuarnAppControllerFrames
{
void RepaintOnce();

void LayOutAppMainView()
{
    if (QuarnAppController* controller = GetAppController())
        controller->LayOutMainView();
}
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
    calls.layOutView = &QuarnAppControllerFrames::LayOutAppMainView;
    return calls;
}

QuarnAppController::QuarnAppController(const char* applicationFolder, const PlayerShellCalls& calls)
    : m_ApplicationFolder(applicationFolder), m_Calls(calls)
{
    QUARN_ASSERT(GetPlayerRun().controller == nullptr && "one application controller at a time");
    GetPlayerRun().controller = this;
    VideoPlaybackShell shell;
    shell.createVideoPlayer = [](VideoPlayerDelegate* delegate) -> std::shared_ptr<VideoPlayerControl> {
        return VideoPlayer::Create(delegate);
    };
    shell.pause = [this](bool paused) { m_Calls.pause(paused); };
    shell.isPaused = [this] { return m_Calls.isPaused(); };
    shell.rootViewController = [this] { return m_RootController; };
    shell.rootView = [this] { return m_RootView; };
    SetVideoPlaybackShell(shell);
}

QuarnAppController::~QuarnAppController()
{
    if (GetPlayerRun().controller == this)
        GetPlayerRun().controller = nullptr;
    if (m_RenderDelegate != nullptr)
        SetFrameResolvedDelegateGLES(nullptr);
    SetViewLayoutOnRequest(nullptr);
    if (m_Window)
        DisplayManager::Destroy();
    // The process-wide rendering flags are the controller's.
    GetShellRenderFlags() = ShellRenderFlags();
    SetVideoPlaybackShell(VideoPlaybackShell());
}

bool QuarnAppController::WillFinishLaunching()
{
    PostAppControllerNotification(kQuarnWillFinishLaunchingWithOptions);
    return true;
}

bool QuarnAppController::OpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    Notification notification;
    notification.name = kQuarnOnOpenURL;
    notification.object = this;
    const char* const keys[] = {"url", "sourceApplication", "annotation"};
    const char* const values[] = {url, sourceApplication, annotation};
    for (size_t i = 0; i < 3; ++i)
        if (values[i] != nullptr && values[i][0] != '\0')
            notification.userInfo.push_back(NotificationEntry{core::string(keys[i]), core::string(values[i]), nullptr});
    if (url != nullptr && url[0] != '\0')
        if (PlayerSettings* settings = GetPlayerSettingsPtr())
            settings->SetAbsoluteURL(url);
    NotificationCenter::Default().Post(notification);
    return true;
}

bool QuarnAppController::ContinueUserActivity(const char* webpageURL)
{
    if (webpageURL != nullptr && webpageURL[0] != '\0')
        if (PlayerSettings* settings = GetPlayerSettingsPtr())
            settings->SetAbsoluteURL(webpageURL);
    return true;
}

void QuarnAppController::DidReceiveLocalNotification(const UILocalNotification* notification)
{
    Notification posted;
    posted.name = kQuarnDidReceiveLocalNotification;
    posted.object = this;
    posted.userInfo.push_back(NotificationEntry{core::string("notification"), core::string(), notification});
    NotificationCenter::Default().Post(posted);
    QueueLocalNotification(notification);
}

void QuarnAppController::HandleEventsForBackgroundURLSession(const char* identifier, const void* completionHandler)
{
    Notification posted;
    posted.name = kQuarnHandleEventsForBackgroundURLSession;
    posted.object = this;
    posted.userInfo.push_back(
        NotificationEntry{core::string(identifier != nullptr ? identifier : ""), core::string(), completionHandler});
    NotificationCenter::Default().Post(posted);
}

uint32_t QuarnAppController::SupportedInterfaceOrientationsForWindow(const UIWindow* window) const
{
    if (window == nullptr || window->RootViewController() == nullptr)
        return kInterfaceOrientationMaskAll;
    return window->RootViewController()->SupportedInterfaceOrientations() | m_StatusBarOrientationBit;
}

void QuarnAppController::WillChangeStatusBarOrientation(int32_t orientation)
{
    m_StatusBarOrientationBit = 1u << (static_cast<uint32_t>(orientation) % 32u);
}

void PostAppControllerNotification(const char* name)
{
    NotificationCenter::Default().Post(name, GetAppController());
}

void PostViewControllerNotification(const char* name)
{
    NotificationCenter::Default().Post(name, GetRootViewController());
}

void QuarnAppController::PostViewControllerNotification(const char* name)
{
    ::PostViewControllerNotification(name);
}

bool HasActiveVideoPlayback()
{
    return HasCurrentVideoPlayback();
}

bool TryResumeVideoPlayback()
{
    return TryResumeCurrentVideoPlayback();
}

namespace QuarnAppControllerCpp
{
std::terminate_handler s_PreviousTerminate = nullptr;
bool s_EarlyShellInitRan = false;

// The uncaught exception's logger: its text, then the handler that was there before.
void LogUncaughtException()
{
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& exception)
        {
            fprintf(stderr, "Uncaught exception: %s: %s\n", typeid(exception).name(), exception.what());
        }
        catch (...)
        {
            fprintf(stderr, "Uncaught exception: unknown\n");
        }
    }
    if (s_PreviousTerminate != nullptr)
        s_PreviousTerminate();
    std::abort();
}
} // namespace QuarnAppControllerCpp

void EarlyShellInit()
{
    const std::terminate_handler previous = std::set_terminate(&QuarnAppControllerCpp::LogUncaughtException);
    if (previous != &QuarnAppControllerCpp::LogUncaughtException)
        QuarnAppControllerCpp::s_PreviousTerminate = previous;
    SetOSVersionFlags(ComputeOSVersionFlags(GetDeviceProfile().systemVersion.c_str()));
    // A debugger shows the engine's console itself; otherwise it goes to the system log.
    InstallSystemLogConsoleHook();
    QuarnAppControllerCpp::s_EarlyShellInitRan = true;
}

bool HasEarlyShellInitRun()
{
    return QuarnAppControllerCpp::s_EarlyShellInitRan;
}

void ApplyDisplayLinkSubstitutes(FrameDriver& driver)
{
    driver.SetPreferredRateSupported(GetOSVersionFlags()[OSVersion::V10_0]);
}

bool QuarnAppController::DidFinishLaunching(const UILocalNotification* launchNotification)
{
    QuarnAppControllerCpp::Print("-> applicationDidFinishLaunching()");
    QueueLocalNotification(launchNotification);
    m_Calls.initNoGraphics(m_ApplicationFolder);
    // The view is made once the screen manager exists, and its layout reports its size there.
    if (m_Calls.layOutView != nullptr)
        m_Calls.layOutView();
    SetViewLayoutOnRequest(m_Calls.layOutView);
    PreStartQuarn();
    return true;
}

void QuarnAppController::DidBecomeActive()
{
    QuarnAppControllerCpp::Print("-> applicationDidBecomeActive()");
    RemoveSnapshotView();
    if (m_AppReady && !m_PlayerQuit)
    {
        // A pause that came from the resign is lifted; one the game made stays.
        if (m_Calls.isPaused() && !m_WasPausedAtResign)
        {
            if (m_Calls.willResume != nullptr)
                m_Calls.willResume();
            m_Calls.pause(false);
        }
        // The player stays paused (the movie's end resumes it); the movie itself is asked to go on.
        else if (m_WasPausedAtResign && HasActiveVideoPlayback())
            TryResumeVideoPlayback();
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
            m_SnapshotCreationPending = true;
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
    StopSensors();
    if (!m_PlayerQuit)
    {
        ReleaseUI();
        m_Calls.shutdown();
    }
}

void QuarnAppController::QuitFromFrame()
{
    if (m_PlayerQuit)
        return;
    m_PlayerQuit = true;
    ReleaseUI();
    m_Calls.shutdown();
}

void QuarnAppController::StartQuarn()
{
    if (m_AppReady)
        ErrorString("[QuarnAppController startQuarn:] called after Quarn has been initialized");
    m_Calls.initGraphics();
    // The graphics device exists: the main display's surface is built for the view.
    if (QuarnSelectedRenderingAPI() != kRenderingAPINone)
        NotifyGfxInited();
    m_Calls.loadFirstScene();
    // Showing the game UI makes the application ready; the display link starts frames next. A
    // controller without a view (made without a layout call) is ready once the scene is loading.
    if (m_QuarnView)
        ShowGameUI();
    else
        m_AppReady = true;
}

bool QuarnAppController::RunScheduledCalls()
{
    if (m_SnapshotRemovalPending)
    {
        m_SnapshotRemovalPending = false;
        m_SnapshotView.reset();
    }
    if (m_SnapshotCreationPending)
    {
        m_SnapshotCreationPending = false;
        // Only while still resigned: an activation in between took the need away.
        if (m_DidResignActive && m_RootView != nullptr)
        {
            m_SnapshotView.reset(CreateSnapshotView());
            if (m_SnapshotView)
                m_RootView->AddSubview(m_SnapshotView.get());
        }
    }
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
    return GetPlayerRun().controller;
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
void CountFrameTouches()
{
    PlayerRun& run = GetPlayerRun();
    for (uint32_t i = 0; i < GetTouchCount(); ++i)
    {
        Touch touch;
        if (GetTouch(i, touch) && static_cast<size_t>(touch.phase) < kTouchPhaseCount)
            ++run.touchPhaseCounts[static_cast<size_t>(touch.phase)];
    }
}

void TurnDevice(int32_t orientation)
{
    if (QuarnAppController* controller = GetAppController())
        controller->DeviceOrientationChanged(orientation);
}

// The touch script's touches reach the engine through the main view, as a finger's do.
void TouchMainView(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all, uint32_t allCount)
{
    uint32_t began = 0;
    for (uint32_t i = 0; i < count; ++i)
        began += touches[i].phase == TouchPhase::Began ? 1 : 0;
    // A movie shown over the game takes the touches.
    if (RouteTouchesToVideoPlayback(began))
        return;
    GetMainView()->TouchesBegan(touches, count, all, allCount);
}

void PrepareRepaint()
{
    if (QuarnAppController* controller = GetAppController())
        controller->PrepareRepaint();
}

// The shell's events before each frame: the touch script's touches up to the frame's time. They
// wait for the first frame that samples input, whose reset would otherwise drop them.
void DeliverShellEvents()
{
    // A microsecond of slack: the clock's frame times are sums of frame periods (the fixed step of
    // 0.02 s in a stepped run) from an arbitrary start, so an event at 0.1 s must not miss the frame
    // at 0.0999999 s.
    constexpr double kSlack = 1e-6;
    RunMainQueue();
    const PlayerRun& run = GetPlayerRun();
    if (run.touchScript != nullptr && IsInputSamplingStarted())
    {
        TouchScriptDeliveries deliveries = GetScriptedInputDeliveries();
        deliveries.orient = &TurnDevice;
        if (GetMainView() != nullptr)
            deliveries.touches = &TouchMainView;
        AddScriptedSensorDeliveries(deliveries);
        run.touchScript->DeliverUntil(GetTimeSinceStartup() - run.framesStart + kSlack, deliveries);
    }
}

// A stepped frame lasts one fixed time step: each frame runs exactly one fixed update, so a run in
// frames is a run in simulation steps.
double FixedStepPeriod()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? static_cast<double>(time->GetFixedDeltaTime()) : 0.0;
}

// The shell's frame: the deferred platform work, one run of the player loop, then the quit flag. A
// stepped frame first finishes every load asked for before it (a scene's, a bundle's, whose file a
// background worker opens before it queues the load): how many frames a load on the loading thread or
// a worker spans would be the machine's to say, and a stepped run takes the same frames on every
// machine.
void PlayerFrame()
{
    // This shell never asks to skip a frame's rendering.
    SetFrameRenderingEnabled(true);
    PlayerRun& run = GetPlayerRun();
    if (run.steppedFrames)
        AssetBundleLoadFromFileAsyncOperation::WaitForBackgroundWork();
    if (run.steppedFrames && GetPreloadManager().HasPendingOperations())
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    RunDeferredPlatformStep();
    if (run.touchScript != nullptr)
        CountFrameTouches();
    if (run.steppedFrames)
        AdvancePlayerAudioClock(run.framesRun + 1, FixedStepPeriod());
    run.scaledCapture.BeforeFrame(run.framesRun + 1);
    run.deviceCallCapture.BeforeFrame(run.framesRun + 1);
    PlayerLoop();
    run.deviceCallCapture.AfterFrame(run.framesRun + 1);
    ++run.framesRun;
    const bool lastFrame = run.frameLimit >= 0 && run.framesRun >= run.frameLimit;
    if (ShouldQuit() || lastFrame)
    {
        // While the scene's objects are still alive.
        printf("%s\n", FormatParticleRunReport(MakeParticleRunReport()).c_str());
        if (!run.audioWavPath.empty())
            run.audioWritten = FinishPlayerAudioFile(run.audioWavPath);
        printf("%s\n", MakeRunSummary(run.framesRun).c_str());
        if (const core::string handOvers = MakeGraphicsHandOverLine(); !handOvers.empty())
            printf("%s\n", handOvers.c_str());
        if (!run.fontAtlasPath.empty())
            run.fontAtlasSaved = SaveFontAtlas(run.fontAtlasPath);
        printf("Quit flag after frame %lld: shutting the player down\n", static_cast<long long>(run.framesRun));
        QuarnAppController* controller = GetAppController();
        if (controller != nullptr)
        {
            controller->SetExitCode(GetQuitExitCode()); // before the shut-down takes the input manager
            controller->QuitFromFrame();
        }
        QuitApplication();
    }
}

// The one more repaint of the resign: a frame of the live display link, if frames run.
void RepaintOnce()
{
    if (FrameDriver* driver = GetPlayerRun().frameDriver)
        driver->Repaint();
}

void StopFrames(void*)
{
    if (FrameDriver* driver = GetPlayerRun().frameDriver)
        driver->RequestStop();
}

// The engine's rendering and present steps, while the capture's steps stand in their slots.
PlayerLoopCallback s_RenderingStep = nullptr;
PlayerLoopCallback s_PresentStep = nullptr;
int64_t s_PresentedCaptureFrame = 0; // the frame whose present hands its pixels over, or 0

// The main display hands its presented frames over when it presents a surface of its own that
// screen captures may read.
bool MainDisplayCapturesAtPresent()
{
    const DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr && main->SurfaceAllowsScreenshot();
}

// The rendering step, then the capture of the frame it drew (the frame counted from 1), or, where
// the main display presents its own surface, the capture left to the frame's present.
void RenderAndCapture()
{
    PlayerRun& run = GetPlayerRun();
    const int64_t frame = run.framesRun + 1;
    const bool atPresent = MainDisplayCapturesAtPresent() && run.frameCapture.WantsFrame(frame);
    s_PresentedCaptureFrame = atPresent ? frame : 0;
    if (s_RenderingStep != nullptr)
        s_RenderingStep();
    if (!atPresent)
        run.frameCapture.CaptureFrame(frame);
}

// The present step with the capture of the presented frame. A threaded device's worker is waited for
// before (no earlier frame's present may take the frame's place) and after (its present has run).
void PresentAndCapture()
{
    const int64_t frame = s_PresentedCaptureFrame;
    s_PresentedCaptureFrame = 0;
    if (frame == 0)
    {
        if (s_PresentStep != nullptr)
            s_PresentStep();
        return;
    }
    FrameCapture& capture = GetPlayerRun().frameCapture;
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    capture.ExpectPresentedFrame(frame);
    if (s_PresentStep != nullptr)
        s_PresentStep();
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    capture.CaptureFrame(frame);
}

// The main display's present hands the wanted frame's system buffer to the capture.
void HandPresentedFrameOver(const QuarnDisplaySurfaceGLES& surface)
{
    FrameCapture& capture = GetPlayerRun().frameCapture;
    if (surface.allowScreenshot == 0 || !capture.IsPresentedFrameWanted())
        return;
    std::vector<uint8_t> rgba;
    if (ReadSystemColorGLES(surface, rgba))
        capture.TakePresentedFrame(std::move(rgba), static_cast<int32_t>(surface.systemWidth),
                                   static_cast<int32_t>(surface.systemHeight));
}

// Puts the capture after the rendering and present steps while frames run with screenshots to take.
void InstallFrameCapture()
{
    PlayerLoopCallback* slots = GetPlayerLoopStepTable().callbacks;
    s_RenderingStep = slots[kPostLateUpdateFinishFrameRendering];
    slots[kPostLateUpdateFinishFrameRendering] = &RenderAndCapture;
    s_PresentStep = slots[kPostLateUpdatePresentAfterDraw];
    slots[kPostLateUpdatePresentAfterDraw] = &PresentAndCapture;
    SetPresentSinkGLES(&HandPresentedFrameOver);
}

void RemoveFrameCapture()
{
    SetPresentSinkGLES(nullptr);
    PlayerLoopCallback* slots = GetPlayerLoopStepTable().callbacks;
    slots[kPostLateUpdateFinishFrameRendering] = s_RenderingStep;
    slots[kPostLateUpdatePresentAfterDraw] = s_PresentStep;
    s_RenderingStep = nullptr;
    s_PresentStep = nullptr;
    s_PresentedCaptureFrame = 0;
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
    PlayerRenderingAPI& renderingAPI = GetPlayerRun().renderingAPI;
    RenderingAPI api = kRenderingAPINone;
    if (QuarnAppControllerCpp::kMetalStandIn.Get())
    {
        // Metal goes ahead of the build's list, created over the Metal stand-in's system device.
        std::vector<int32_t> renderers{QuarnAppControllerCpp::kMetalRenderer};
        if (build != nullptr)
            renderers.insert(renderers.end(), build->GetGraphicsAPIs().begin(), build->GetGraphicsAPIs().end());
        RenderingAPICreators creators = DefaultRenderingAPICreators();
        creators.createMetalDevice = &HasMetalSystemDevice;
        api = renderingAPI.Select(renderers.data(), renderers.size(), creators);
    }
    else
        api = build != nullptr ? renderingAPI.Select(build->GetGraphicsAPIs().data(), build->GetGraphicsAPIs().size())
                               : renderingAPI.Select(nullptr, 0);
    SetSelectedGraphicsAPI(api);
    QuarnRenderingView::InitializeForAPI(static_cast<int32_t>(api));
    printf("Rendering API: %s\n", RenderingAPIName(api));
}

// "-show-quality-level" prints the quality level the player started on (the one its preferences
// remember, else the data's); "-quality-level <n>" then switches to level n, clamped to the levels, as
// the script API's SetQualityLevel(n, true) does, which remembers it in the preferences for the next
// start. False, with an error entry, for a value that is not a whole number or data without quality
// settings.
bool ApplyQualityLevelOptions()
{
    const bool show = HasARGV("show-quality-level");
    const bool select = HasARGV("quality-level");
    if (!show && !select)
        return true;
    QualitySettings* quality = GetQualitySettingsPtr();
    QUARN_FAIL_RETURN_IF(quality == nullptr, false,
                         "Command line option -quality-level or -show-quality-level: the player data has no quality "
                         "settings");
    if (show)
        printf("Quality level at start: %d \"%s\"\n", static_cast<int>(quality->GetCurrentIndex()),
               quality->GetCurrent().name.c_str());
    if (!select)
        return true;
    // A level past the data's last selects the last, as SetQualityLevel clamps.
    const long long level =
        ReadWholeNumberOption({"quality-level", "a level number", 0, INT32_MAX}, GetFirstValueForARGV("quality-level"));
    if (level < 0)
        return false;
    quality->SetCurrentIndex(static_cast<int32_t>(level), true);
    printf("Quality level: %d \"%s\"\n", static_cast<int>(quality->GetCurrentIndex()),
           quality->GetCurrent().name.c_str());
    return true;
}
// The numbers the engine took as it started: "-job-worker-count" (or boot.config's "job-worker-count";
// the job system kept the count within its range, or took its default) and "-debugallocator"'s guard
// mode (a value is optional). False, with one error entry naming the option, for a value the player does
// not take, so the run stops before its first frame.
bool ReadEngineNumberOptions()
{
    constexpr const char* kWorkerCount = "job-worker-count";
    const BootConfig& boot = GetBootConfig();
    if (boot.HasKey(kWorkerCount))
    {
        const char* value = boot.GetValue(kWorkerCount);
        if (ReadWholeNumberOption({kWorkerCount, "a worker count", 1, kMaxJobQueueWorkers},
                                  core::string(value != nullptr ? value : ""),
                                  HasARGV(kWorkerCount) ? OptionSource::CommandLine : OptionSource::BootConfig) < 0)
            return false;
    }
    constexpr const char* kDebugAllocator = "debugallocator";
    return !HasARGV(kDebugAllocator) || GetValuesForARGV(kDebugAllocator).empty() ||
           ReadWholeNumberOption({kDebugAllocator, "a guard mode", 0, 1}, GetFirstValueForARGV(kDebugAllocator)) >= 0;
}
} // namespace QuarnAppControllerFrames

int RunApplicationMain(QuarnAppController& controller)
{
    using namespace QuarnAppControllerFrames;
    InstallQuitSignalHandlers();
    // The launch already loads data (the resources, the first scene): its faults count.
    ClearRunFaults();
    // "-desktop": a mouse, keys and game pads for development and tests; a device has touches only.
    if (HasARGV("desktop"))
    {
        DeviceProfile profile = GetDeviceProfile();
        profile.desktop = true;
        SetDeviceProfile(profile);
        printf("Desktop input: mouse, keys and game pads\n");
    }
    // The audio manager's kit system starts with the managers, and takes the kit's settings then.
    ConfigurePlayerAudio();
    controller.WillFinishLaunching();
    controller.DidFinishLaunching();
    SelectRenderingAPIFromBuildSettings();
    controller.DidBecomeActive();
    while (controller.RunScheduledCalls())
    {
    }
    if (HasARGV("openurl"))
    {
        const core::string url = GetFirstValueForARGV("openurl");
        printf("Open URL event: %s\n", url.c_str());
        controller.OpenURL(url.c_str(), nullptr, nullptr);
    }
    int status = 0;
    // A run of fixed frames or of a build script is a script's or a CI's: what it lost ends it with status 1.
    bool judgedRun = false;
    PlayerRun& run = GetPlayerRun();
    PlayerFrameOptions& options = run.frameOptions;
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
    ReadRunOptions();
    // Every option is read before the quality level, which the preferences keep, is applied.
    if (touchScriptRead && ReadEngineNumberOptions() && ReadPlayerFrameOptions(options) && ApplyQualityLevelOptions())
    {
        // The display link: frames until the quit flag, which the last of "-frames N" raises too.
        FrameDriverHooks hooks;
        hooks.prepareRepaint = PrepareRepaint;
        hooks.deliverShellEvents = DeliverShellEvents;
        hooks.isPlayerPaused = QuarnIsPaused;
        hooks.sampleInputDevices = SampleInputDevices;
        hooks.playerFrame = PlayerFrame;
        hooks.applicationTargetFrameRate = GetEngineTargetFrameRate;
        hooks.steppedFramePeriod = FixedStepPeriod;
        FrameDriver driver(options.mode, hooks);
        ApplyDisplayLinkSubstitutes(driver);
        // The clocks scripts read (real time since start-up, unscaled time) count from the stepped
        // clock's start, not from the first scene's load by the platform clock: no start-up time reaches
        // a stepped run, nor the lines and frames that show those clocks.
        if (options.mode == FrameDriverMode::Stepped)
            if (TimeManager* time = GetTimeManagerIfExists())
                time->ResetTime(true);
        run.frameDriver = &driver;
        // A rate script code sets changes the frame interval before the next frame.
        driver.ConnectTargetFrameRate();
        run.frameLimit = options.frameCount;
        judgedRun = options.frameCount >= 0 || run.hasBuildScript;
        run.steppedFrames = options.mode == FrameDriverMode::Stepped;
        // A bundle file's failure is then known in the frame that asked, whatever the workers' timing.
        AssetBundleLoadFromFileAsyncOperation::SetWaitsForBackgroundPart(run.steppedFrames);
        run.framesRun = 0;
        run.framesStart = GetTimeSinceStartup();
        run.touchScript = hasTouchScript ? &touchScript : nullptr;
        run.frameCapture.SetRequests(options.screenshots);
        run.scaledCapture.SetRequest(options.scaledCapture);
        run.deviceCallCapture.SetRequests(options.deviceCalls);
        run.fontAtlasPath = options.fontAtlasPath;
        run.audioWavPath = options.audioWavPath;
        const bool capturing = run.frameCapture.HasRequests();
        if (capturing)
            InstallFrameCapture();
        const bool ownsQuitHandler = !controller.HasQuitHandler();
        if (ownsQuitHandler)
            controller.SetQuitHandler(&StopFrames, nullptr);
        InstallShellPresentHook();
        const int64_t frames = driver.Run(options.frameCount);
        RemoveShellPresentHook();
        printf("Frames run: %lld (%s)\n", static_cast<long long>(frames),
               options.mode == FrameDriverMode::Stepped ? "stepped" : "real time");
        if (hasTouchScript)
            printf("Frame touches from the touch script: %lld began, %lld moved, %lld stationary, %lld ended, "
                   "%lld cancelled\n",
                   static_cast<long long>(run.TouchesIn(TouchPhase::Began)),
                   static_cast<long long>(run.TouchesIn(TouchPhase::Moved)),
                   static_cast<long long>(run.TouchesIn(TouchPhase::Stationary)),
                   static_cast<long long>(run.TouchesIn(TouchPhase::Ended)),
                   static_cast<long long>(run.TouchesIn(TouchPhase::Canceled)));
        if (ownsQuitHandler)
            controller.SetQuitHandler(nullptr, nullptr);
        run.frameLimit = -1;
        driver.DisconnectTargetFrameRate();
        run.frameDriver = nullptr;
        run.steppedFrames = false;
        AssetBundleLoadFromFileAsyncOperation::SetWaitsForBackgroundPart(false);
        status = controller.GetExitCode();
        if (capturing)
        {
            RemoveFrameCapture();
            if (!run.frameCapture.Finish(frames) && status == 0)
                status = 1;
        }
        run.frameCapture.SetRequests({});
        if (!run.deviceCallCapture.Finish(frames) && status == 0)
            status = 1;
        run.deviceCallCapture.SetRequests({});
        if (run.scaledCapture.HasFailed() && status == 0)
            status = 1;
        run.scaledCapture.SetRequest(std::nullopt);
        if (!run.fontAtlasSaved && status == 0)
            status = 1;
        run.fontAtlasPath.clear();
        run.fontAtlasSaved = true;
        if (!run.audioWritten && status == 0)
            status = 1;
        run.audioWavPath.clear();
        run.audioWritten = true;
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
    // The shut-down (here, or after a quit from inside the frames) unloads the touch script.
    run.touchScript = hasTouchScript ? &touchScript : nullptr;
    controller.WillTerminate();
    run.touchScript = nullptr;
    // After the shut-down, whose saves (the save data, the preferences) may fail too.
    if (const core::string faults = MakeRunFaultLine(); judgedRun && !faults.empty())
    {
        printf("%s\n", faults.c_str());
        if (status == 0)
            status = 1;
    }
    ReleaseMetalObjects();
    GetPlayerRun().renderingAPI.Reset();
    ResetSelectedGraphicsAPI();
    UIScreen::Main().SetInterfaceOrientation(0);
    UIScreen::DisconnectAll();
    return status;
}
