#pragma once
// The application delegate: turns the application's launch and lifecycle events into calls on the
// player. The player starts without graphics when launching finishes; graphics and the first scene
// start only when the application first becomes active (deferred to the run loop, once); resigning
// pauses the player unless the game already paused it or handles the background itself. On this
// headless host nothing sends the events: RunApplicationMain stands in for the platform's
// application loop and delivers them in the platform's order; window, views and view controllers are
// the UIKit stand-in's. Threads: main thread (the present callback may come from the graphics worker
// thread). Exactly one controller exists while the application runs (GetAppController).
#include "Classes/FrameDriver/PlayerRenderingAPI.h"
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/Quarn/RenderPluginDelegate.h"
#include "Classes/UI/OSVersionFlags.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/QuarnView.h"
#include "Classes/UI/ViewController.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class FrameDriver;
class GLESContext;
struct UILocalNotification;

// Before anything else: the uncaught-exception logger (chained before the terminate handler that was
// installed), the version flags, and the console hook to the system log unless a debugger is attached.
void EarlyShellInit();
// Whether EarlyShellInit ran in this process (the console hook is then decided).
bool HasEarlyShellInitRun();
// The display link's substitute on a system without the preferred-rate call (below 10.0, by the
// version flags): the frame driver sets frame intervals instead. The driver is made after
// EarlyShellInit, so it is told when it starts.
void ApplyDisplayLinkSubstitutes(FrameDriver& driver);

// The player entry points the controller calls (the shell's by default; tests count them).
struct PlayerShellCalls
{
    void (*initNoGraphics)(const char* applicationFolder);
    void (*initGraphics)();
    void (*loadFirstScene)();
    void (*shutdown)();
    bool (*isPaused)();
    void (*pause)(bool paused);
    // The player setting "iosUseCustomAppBackgroundBehavior" (false before the settings exist).
    bool (*useCustomBackgroundBehavior)();
    // Each may be null (skipped): the pause and resume announcements, the one more repaint that
    // delivers a pause message inside a frame, and the focus change.
    void (*willPause)() = nullptr;
    void (*willResume)() = nullptr;
    void (*repaint)() = nullptr;
    void (*setFocus)(bool focus) = nullptr;
    // The main view's layout once the player started without graphics (may be null: no window or
    // view is made): the first call makes the window, the view and the root controller; each reports
    // the view's size to the screen manager.
    void (*layOutView)() = nullptr;

    static PlayerShellCalls Default();
};

class QuarnAppController : public ViewControllerHost
{
public:
    // --- rendering (QuarnAppController+Rendering.cpp) ---
    // The choice over the player's rendering API (a second call reports "called twice").
    RenderingAPI SelectRenderingAPI(const int32_t* engineRenderers, size_t count,
                                    const RenderingAPICreators& creators = DefaultRenderingAPICreators());
    // Before a choice: reports "called before" and answers none.
    RenderingAPI GetRenderingAPI() const;
    // The graphics device exists: rendering is up, the delegate told, the surface rebuilt.
    void CallbackGfxInited();
    // Whether the finished frame is presented: not with skipPresent (showGameUI's frame) or resigned.
    bool CallbackPresent();
    void CallbackFramerateChange(int32_t framesPerSecond);
    // The frame's work before the shell events, in the display link's order: the engine's orientation
    // request, the surface check and the keyboard (nothing without a view).
    void PrepareRepaint();
    // The main display's surface as last built (null before the first build).
    const RenderingSurfaceParams* GetMainSurface() const { return m_HasMainSurface ? &m_MainSurface : nullptr; }
    virtual void ShouldAttachRenderDelegate() {}
    // Not owned; none by default, and then no delegate call is made.
    void SetRenderDelegate(RenderPluginDelegate* delegate);
    RenderPluginDelegate* GetRenderDelegate() const { return m_RenderDelegate; }
    bool AllowsScreenshot() const { return m_AllowScreenshot; }
    int64_t GetFramesPresented() const { return m_FramesPresented; }

    QuarnAppController(const char* applicationFolder, const PlayerShellCalls& calls);
    virtual ~QuarnAppController();
    QuarnAppController(const QuarnAppController&) = delete;
    QuarnAppController& operator=(const QuarnAppController&) = delete;

    // --- the view hierarchy and interface orientation (QuarnAppController+ViewHandling.cpp) ---
    // The window and the main view, then the root controller for the engine's orientation.
    void CreateUI();
    // The main view's layout pass (the first one makes the UI).
    void LayOutMainView();
    // The window, the views and the view controllers go, before the player's shut-down takes the
    // memory they live in.
    void ReleaseUI();
    // The device turned (a touch script's orient line): the input hears it; under auto-rotation the
    // interface follows when the root controller supports the orientation.
    void DeviceOrientationChanged(int32_t orientation);
    // Shows the game: the orientation request, the surface, the root view in the window, the app
    // ready, one frame drawn without presenting, then a frame through the repaint.
    void ShowGameUI();
    virtual QuarnView* CreateQuarnView();
    // Slot n (1 to 4): the controller locked to n, made on first use; slot 0 the default one.
    QuarnViewControllerBase* CreateRootViewControllerForOrientation(int32_t orientation);
    QuarnViewControllerBase* CreateRootViewController();
    void WillStartWithViewController(UIViewController* controller);
    void TransitionToViewController(UIViewController* controller);
    void DidTransitionToViewController(UIViewController* to, UIViewController* from);
    // Before each frame: carries out the engine's orientation request or a change of the enabled set.
    void CheckOrientationRequest();
    void OrientInterface(int32_t orientation);
    void UpdateAppOrientation(int32_t orientation) override;
    void InterfaceWillChangeOrientationTo(int32_t orientation) override;
    void InterfaceDidChangeOrientationFrom(int32_t orientation) override;
    // With the root controller as object (PostViewControllerNotification).
    void PostViewControllerNotification(const char* name) override;
    bool ShouldAutorotate() const override { return m_Requests.shouldAutorotate(); }
    uint32_t EnabledOrientations() const override { return m_Requests.enabledMask(); }
    UIView* CreateSnapshotView();
    // The snapshot shown while resigned goes, on the next main-queue turn (RunScheduledCalls).
    void RemoveSnapshotView();
    void ExecuteForEveryViewController(const std::function<void(UIViewController&)>& call);
    // From system version 11.0 on, every slot's controller is asked again; before, nothing.
    void NotifyHideHomeButtonChange();
    void NotifyDeferSystemGesturesChange();
    void SetOrientationRequests(const OrientationRequests& requests) { m_Requests = requests; }
    // The frame showGameUI and a rebuilt surface run (null: none).
    void SetRunOneFrame(std::function<void()> runOneFrame) { m_RunOneFrame = std::move(runOneFrame); }

    UIWindow* GetWindow() const { return m_Window.get(); }
    QuarnView* GetQuarnView() const { return m_QuarnView.get(); }
    UIView* GetRootView() const { return m_RootView; }
    UIViewController* GetRootController() const { return m_RootController; }
    UIViewController* GetSlot(int32_t slot) const { return m_Slots[slot].get(); }
    UIView* GetSnapshotView() const { return m_SnapshotView.get(); }
    int32_t GetInterfaceOrientation() const { return static_cast<int32_t>(m_CurOrientation); }

    // --- the application's events, in the platform's names ---
    bool WillFinishLaunching();
    // Prints "-> applicationDidFinishLaunching()", keeps the launch options' local notification
    // (null: none) for the script API, starts the player without graphics (the process ends with
    // status 1 when that fails), lays out the main view, then PreStartQuarn.
    bool DidFinishLaunching(const UILocalNotification* launchNotification = nullptr);
    // The first activation schedules StartQuarn (once); later ones resume a player the resign paused.
    void DidBecomeActive();
    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    void DidReceiveMemoryWarning();
    // Shuts the player down.
    void WillTerminate();

    // The deferred graphics start-up: graphics, the first scene, the game UI (the application is
    // ready), frames.
    void StartQuarn();
    // Hook for subclasses, at the end of the launch.
    virtual void PreStartQuarn() {}

    // The entry points of URLs and notifications. OpenURL posts "kQuarnOnOpenURL" with "url",
    // "sourceApplication" and "annotation" (each only when given, null or empty meaning absent) and
    // gives the URL to the player settings' absolute URL, as a web page activity's URL does.
    bool OpenURL(const char* url, const char* sourceApplication, const char* annotation);
    bool ContinueUserActivity(const char* webpageURL);
    // Posts "kQuarnDidReceiveLocalNotification" with the notification, then keeps a copy of it.
    void DidReceiveLocalNotification(const UILocalNotification* notification);
    // The observer of "kQuarnHandleEventsForBackgroundURLSession" calls the completion handler.
    void HandleEventsForBackgroundURLSession(const char* identifier, const void* completionHandler);
    // 30 without a root controller, else its orientations with the status bar's bit.
    uint32_t SupportedInterfaceOrientationsForWindow(const UIWindow* window) const;
    void WillChangeStatusBarOrientation(int32_t orientation);
    uint32_t GetStatusBarOrientationBit() const { return m_StatusBarOrientationBit; }

    // The run loop's calls scheduled during the events: the snapshot view made while resigned or
    // removed on activation, and the deferred start; true when the start ran.
    bool RunScheduledCalls();

    // The frame pump saw the quit flag: the player shuts down now (the termination that follows
    // does not shut it down again, and no pause or resume reaches it any more).
    void QuitFromFrame();
    bool HasPlayerQuit() const { return m_PlayerQuit; }
    // The process's exit status after a quit: the code the game quit with (0 when it gave none).
    void SetExitCode(int32_t code) { m_ExitCode = code; }
    int32_t GetExitCode() const { return m_ExitCode; }

    // Replaces ending the process on a quit request.
    void SetQuitHandler(void (*handler)(void* userData), void* userData);
    bool HasQuitHandler() const { return m_QuitHandler != nullptr; }
    void CallQuitHandler() { m_QuitHandler(m_QuitHandlerData); }

    bool IsAppReady() const { return m_AppReady; }
    bool IsStartScheduled() const { return m_StartScheduled; }
    bool WasPausedAtResign() const { return m_WasPausedAtResign; }
    bool DidResignActive() const { return m_DidResignActive; }
    void SetDidResignActive() { m_DidResignActive = true; }
    // The "paused" property: the player's pause state.
    bool IsPaused() const { return m_Calls.isPaused(); }
    void SetPaused(bool paused) { m_Calls.pause(paused); }

private:
    const char* m_ApplicationFolder;
    PlayerShellCalls m_Calls;
    void (*m_QuitHandler)(void*) = nullptr;
    void* m_QuitHandlerData = nullptr;
    bool m_AppReady = false;
    bool m_StartScheduled = false;
    bool m_WasPausedAtResign = false;
    std::atomic<bool> m_DidResignActive{false}; // also read by the present, on the graphics thread
    bool m_StartPending = false; // StartQuarn waits on the run loop
    bool m_PlayerQuit = false;
    int32_t m_ExitCode = 0;
    uint32_t m_StatusBarOrientationBit = 0;

    QuarnViewHooks MakeViewHooks();
    std::unique_ptr<UIWindow> m_Window;
    std::unique_ptr<QuarnView> m_QuarnView;
    UIView* m_RootView = nullptr;
    UIViewController* m_RootController = nullptr;
    std::unique_ptr<QuarnViewControllerBase> m_Slots[5];
    std::unique_ptr<QuarnViewControllerBase> m_RetiredRoot; // a replaced slot 0 still shown
    std::unique_ptr<UIView> m_SnapshotView;
    bool m_SnapshotRemovalPending = false;
    bool m_SnapshotCreationPending = false;
    int64_t m_CurOrientation = 0;
    OrientationRequests m_Requests = OrientationRequests::FromScreenManager();
    std::function<void()> m_RunOneFrame;
    RenderPluginDelegate* m_RenderDelegate = nullptr;
    bool m_AllowScreenshot = false;
    std::atomic<int64_t> m_FramesPresented{0};
    std::atomic<bool> m_DisplaysPresentPending{false};
    RenderingSurfaceParams m_MainSurface;
    bool m_HasMainSurface = false;
};

// The C-level side the graphics devices call.
int32_t QuarnSelectedRenderingAPI();
// The main display's OpenGL ES start-up (its surface in the selection context's share group), the
// selection context, the surface's colour and depth renderbuffers (0 without a surface), making them
// the device's back buffer (binds the surface's framebuffer in the current context), and the end of
// the displays' frame.
void InitMainDisplayRendering();
GLESContext* GetEAGLContext();
uint32_t GetMainDisplaySystemColorBuffer();
uint32_t GetMainDisplaySystemDepthBuffer();
void SetMainDisplayBackBuffer();
void EndDisplayFrameRendering();
// The OpenGL ES device's present hook: the frame goes to NotifyPresent.
void InstallShellPresentHook();
void RemoveShellPresentHook();
void NotifyGfxInited();
// Whether the frame was presented.
bool NotifyPresent();
void NotifyFramerateChange(int32_t framesPerSecond);
// With Metal chosen (the Metal stand-in's, "-metal-standin"): the bundle, the system device and the
// main display's two command queues (the frame's and the drawables'); null otherwise.
void* GetMetalBundle();
void* GetMetalDevice();
void* GetMainDisplayCommandQueue();
void* GetMainDisplayDrawableCommandQueue();
// The run's end: the Metal display's surface and the device go.
void ReleaseMetalObjects();

// The window's root controller, the main view and its content orientation (null and 0 without a
// controller or before the view exists).
UIViewController* GetRootViewController();
QuarnView* GetMainView();
int32_t GetContentOrientation();

// Notifications on the default centre: with the controller, or the window's root controller, as object.
void PostAppControllerNotification(const char* name);
void PostViewControllerNotification(const char* name);
// Whether a full-screen movie is current (AVKitVideoPlayback.h), and asking it to resume its movie.
bool HasActiveVideoPlayback();
bool TryResumeVideoPlayback();

// The live controller, or null.
QuarnAppController* GetAppController();

// A quit request after the player shut down: no frame runs any more; the quit handler is called
// when there is one, else the process ends with the controller's exit code (0 without one).
void QuitApplication();

// Stands in for the platform's application loop on this headless host: launches the application,
// chooses the rendering API, activates it (which starts the player), runs the scheduled calls, then
// runs frames through the headless display link until the quit flag is seen after a frame (a quit
// request, SIGINT or SIGTERM, or the last of "-frames N" stepped frames), which shuts the player
// down; then resigns and terminates the application. Each tick first replays the touch script
// named by "-touchscript <file>" up to the frame's time. Returns the process's exit status: the
// code the game quit with (0 when it gave none), 1 for a bad "-frames" value or an unreadable
// touch script. "-openurl <url>" delivers one open-URL event once the player started.
int RunApplicationMain(QuarnAppController& controller);
