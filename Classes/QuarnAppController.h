#pragma once
// The application delegate: turns the application's launch and lifecycle events into calls on the
// player. The player starts without graphics when launching finishes; graphics and the first scene
// start only when the application first becomes active (deferred to the run loop, once); resigning
// pauses the player unless the game already paused it or handles the background itself. On this
// headless host nothing sends the events: RunApplicationMain stands in for the platform's
// application loop and delivers them in the platform's order. The main view stands in only as the
// size it reports. Threads: main thread. Exactly one controller exists while the application runs
// (GetAppController).
#include <cstdint>

class UIWindow;
class UIViewController;

// Whether the running system's version reaches each of these, computed once by EarlyShellInit from
// the device profile's system version (an equal version counts).
enum class OSVersion : uint8_t
{
    V8_1, V8_2, V8_3, V9_0, V9_1, V10_0, V10_1, V10_2, V10_3, V11_0, V11_1, V11_2,
    Count
};
struct OSVersionFlags
{
    bool atLeast[static_cast<int>(OSVersion::Count)] = {};
    bool operator[](OSVersion version) const { return atLeast[static_cast<int>(version)]; }
};
OSVersionFlags ComputeOSVersionFlags(const char* systemVersion);
const OSVersionFlags& GetOSVersionFlags();
bool IsOSVersionAtLeast_9_1();
bool IsOSVersionAtLeast_11_0();
// Before anything else: the uncaught-exception logger (chained before the terminate handler that was
// installed), the version flags, and the console hook to the system log unless a debugger is attached.
void EarlyShellInit();
// The platform's feature defaults; the device-information code fills it.
void SetPlatformFeatureDefaults();

// The notifications the controller posts, with itself as the object.
constexpr const char* kQuarnWillFinishLaunchingWithOptions = "kQuarnWillFinishLaunchingWithOptions";
constexpr const char* kQuarnDidReceiveLocalNotification = "kQuarnDidReceiveLocalNotification";
constexpr const char* kQuarnOnOpenURL = "kQuarnOnOpenURL";
constexpr const char* kQuarnHandleEventsForBackgroundURLSession = "kQuarnHandleEventsForBackgroundURLSession";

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
    // The main view's first layout once the player started without graphics (may be null): it
    // reports the view's size to the screen manager.
    void (*layOutView)() = nullptr;

    static PlayerShellCalls Default();
};

class QuarnAppController
{
public:
    QuarnAppController(const char* applicationFolder, const PlayerShellCalls& calls);
    virtual ~QuarnAppController();
    QuarnAppController(const QuarnAppController&) = delete;
    QuarnAppController& operator=(const QuarnAppController&) = delete;

    // --- the application's events, in the platform's names ---
    bool WillFinishLaunching();
    // Prints "-> applicationDidFinishLaunching()", starts the player without graphics (the process
    // ends with status 1 when that fails), lays out the main view, then PreStartQuarn.
    bool DidFinishLaunching();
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
    void DidReceiveLocalNotification(const void* notification);
    // The observer of "kQuarnHandleEventsForBackgroundURLSession" calls the completion handler.
    void HandleEventsForBackgroundURLSession(const char* identifier, const void* completionHandler);
    // 30 without a root controller, else its orientations with the status bar's bit.
    uint32_t SupportedInterfaceOrientationsForWindow(const UIWindow* window) const;
    void WillChangeStatusBarOrientation(int32_t orientation);
    uint32_t GetStatusBarOrientationBit() const { return m_StatusBarOrientationBit; }

    // The run loop's calls scheduled during the events; true when one ran.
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
    bool m_DidResignActive = false;
    bool m_StartPending = false; // StartQuarn waits on the run loop
    bool m_PlayerQuit = false;
    int32_t m_ExitCode = 0;
    uint32_t m_StatusBarOrientationBit = 0;
};

// Notifications on the default centre: with the controller, or the window's root controller, as object.
void PostAppControllerNotification(const char* name);
void PostViewControllerNotification(const char* name);
// No full-screen video plays on this host yet: false, and nothing resumes.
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
