// The shell's orientation arithmetic, its view controllers' rotation, the system-version flags and the
// controller's notifications and URL entry points.
#include "Classes/QuarnAppController.h"
#include "Classes/PlayerRun.h"
#include "PlatformDependent/iPhonePlayer/DebuggerDetection.h"
#include "PlatformDependent/iPhonePlayer/SystemLogConsoleHook.h"
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/ViewController.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace ShellOrientationTestsLocal
{
// Writes each host callback down as a short string in one list, so a test can check the order of
// calls across different callbacks as well as their arguments.
struct RecordingHost : ViewControllerHost
{
    std::vector<std::string> calls;
    void InterfaceWillChangeOrientationTo(int32_t o) override { calls.push_back("will " + std::to_string(o)); }
    void InterfaceDidChangeOrientationFrom(int32_t o) override { calls.push_back("did " + std::to_string(o)); }
    void UpdateAppOrientation(int32_t o) override { calls.push_back("update " + std::to_string(o)); }
    void PostViewControllerNotification(const char* name) override { calls.push_back(name); }
    bool ShouldAutorotate() const override { return true; }
    // The mask uses bit 1 << orientation, so 30 = 2 + 4 + 8 + 16 enables all four.
    uint32_t EnabledOrientations() const override { return 30; }
};

// Turns the shared main screen for one scope. The destructor puts it back to 0 even when a failed
// ASSERT leaves the test early, so later tests do not inherit the orientation.
struct ScreenOrientation
{
    explicit ScreenOrientation(int32_t o) { UIScreen::Main().SetInterfaceOrientation(o); }
    ~ScreenOrientation() { UIScreen::Main().SetInterfaceOrientation(0); }
};
} // namespace ShellOrientationTestsLocal

using namespace ShellOrientationTestsLocal;

// A positive quarter turn walks the cycle 1, 3, 2, 4 and back to 1; a negative one walks it
// backwards. A half turn swaps 1 with 2 and 3 with 4 in either direction, and the unknown
// orientation 0 stays 0 whatever the turn.
TEST(ShellOrientation, TransformsTurnOrientationsByTheTable)
{
    struct Case
    {
        int32_t orientation;
        double radians;
        int32_t expected;
    };
    const Case cases[] = {
        {1, M_PI / 2, 3}, {3, M_PI / 2, 2}, {2, M_PI / 2, 4}, {4, M_PI / 2, 1},  {1, -M_PI / 2, 4},
        {3, -M_PI / 2, 1}, {1, M_PI, 2},    {4, -M_PI, 3},    {2, 0.0, 2},      {0, M_PI / 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrientationAfterTransform(c.orientation, CGAffineTransform::Rotation(c.radians)), c.expected)
            << c.orientation << " by " << c.radians;
    // Between orientations: the inverse of the first turn followed by the second.
    EXPECT_EQ(OrientationAfterTransform(1, RotationBetweenOrientations(1, 3)), 3);
    // The way back must give the opposite turn, which a rotation with its sign mixed up would
    // miss.
    EXPECT_EQ(OrientationAfterTransform(3, RotationBetweenOrientations(3, 1)), 1);
    // The sign of a half turn is fixed too: from 3 to 4 it is negative. The tolerance only covers
    // floating-point rounding.
    EXPECT_NEAR(OrientationDiffToRotationAngle(3, 4), -M_PI, 1e-9);
    // Values above 4 fall back to 1, while 4 itself is still accepted.
    EXPECT_EQ(ClampOrientation(5), 1);
    EXPECT_EQ(ClampOrientation(6), 1);
    EXPECT_EQ(ClampOrientation(4), 4);
}

// Without a controller the answer comes from the main screen alone, so each orientation set there
// must come back unchanged.
TEST(ShellOrientation, ControllerOrientationComesFromTheScreensOrigin)
{
    const int32_t orientations[] = {1, 2, 3, 4};
    for (int32_t o : orientations)
    {
        ScreenOrientation screen(o);
        EXPECT_EQ(InterfaceOrientationOfController(nullptr), o);
    }
}

// The target is the current orientation turned by the coordinator's transform, and the host hears
// of it only when the controller supports it. From 1 a quarter turn leads to 3, which the base
// controller and the one locked to 3 accept and the one locked to 1 does not. A zero turn counts
// as a supported target and is still reported.
TEST(ShellOrientation, SizeTransitionTellsTheHostOnlyForASupportedTarget)
{
    struct Case
    {
        int32_t locked;  // 0: a base controller supporting everything but upside down
        int32_t current;
        double radians;
        std::vector<std::string> calls; // before and after the coordinator finished
    };
    const Case cases[] = {
        {0, 1, M_PI / 2, {"will 3", "did 1"}},
        {0, 3, M_PI / 2, {}}, // upside down is not supported: only the base behaviour runs
        {3, 1, M_PI / 2, {"will 3", "did 1"}},
        {1, 1, M_PI / 2, {}},
        {0, 1, 0.0, {"will 1", "did 1"}},
    };
    for (const Case& c : cases)
    {
        RecordingHost host;
        ScreenOrientation screen(c.current);
        QuarnViewControllerBase plain(host);
        // Both controllers are built for every case. A lock needs a real orientation, so the 0
        // that selects the plain controller becomes 1 here and this controller then goes unused.
        QuarnLockedViewController locked(host, c.locked == 0 ? 1 : c.locked);
        QuarnViewControllerBase& controller = c.locked == 0 ? plain : locked;
        UIViewControllerTransitionCoordinator coordinator(CGAffineTransform::Rotation(c.radians));
        controller.ViewWillTransitionToSize(CGSize{100, 200}, &coordinator);
        // The "did" entry arrives only with the finish and names the orientation left behind, not
        // the new one.
        coordinator.Finish();
        EXPECT_EQ(host.calls, c.calls) << "locked " << c.locked << " from " << c.current;
    }
    // Without a coordinator the zero transform reads as no turn.
    RecordingHost host;
    ScreenOrientation screen(1);
    QuarnViewControllerBase controller(host);
    controller.ViewWillTransitionToSize(CGSize{100, 200}, nullptr);
    // With no coordinator there is no finish to wait for, so "did" never follows.
    EXPECT_EQ(host.calls, std::vector<std::string>{"will 1"});
}

// The factory must give a controller whose mask holds just its own orientation. On appearing, the
// host is told the orientation before the notification goes out, so an observer of it already
// finds the new value.
TEST(ShellOrientation, LockedControllersSupportOneOrientationAndReportItOnAppearing)
{
    RecordingHost host;
    // Indexed by orientation, with each entry 1 << orientation; the 0 in front only fills the
    // unused index.
    const uint32_t masks[] = {0, 2, 4, 8, 16};
    for (int32_t o = 1; o <= 4; ++o)
    {
        // The caller owns the controller the factory returns, hence the delete at the end of each
        // round.
        QuarnViewControllerBase* controller = CreateQuarnViewControllerForOrientation(host, o);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->SupportedInterfaceOrientations(), masks[o]);
        controller->ViewWillAppear(false);
        delete controller;
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"update 1", kQuarnViewWillAppear, "update 2", kQuarnViewWillAppear,
                                                    "update 3", kQuarnViewWillAppear, "update 4",
                                                    kQuarnViewWillAppear}));
}

TEST(ShellOrientation, StatusBarQueriesReadTheInformationDictionaryOnce)
{
    const std::string folder = ::testing::TempDir() + "shell-info";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the dictionary is pointed at it.
    std::ofstream(folder + "/Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UIStatusBarHidden</key><false/>"
           "<key>UIStatusBarStyle</key><string>UIStatusBarStyleLightContent</string></dict></plist>";
    InfoDictionary::Main().SetFolder(folder.c_str());
    // The cached status bar values are shared by all controllers, so values left by an earlier
    // test must go before the first query.
    QuarnViewControllerBase::ResetStatusBarCache();
    RecordingHost host;
    QuarnViewControllerBase controller(host);
    EXPECT_FALSE(controller.PrefersStatusBarHidden());
    EXPECT_EQ(controller.PreferredStatusBarStyle(), 1);
    // Taken after both queries have answered, so that any later read, even one giving the same
    // values, would show up in the count.
    const int32_t reads = InfoDictionary::Main().ReadCount();
    // A changed file is not seen: the values were read once.
    std::ofstream(folder + "/Info.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    EXPECT_FALSE(controller.PrefersStatusBarHidden());
    EXPECT_EQ(controller.PreferredStatusBarStyle(), 1);
    EXPECT_EQ(InfoDictionary::Main().ReadCount(), reads);
    // Without the keys: hidden, default style.
    InfoDictionary::Main().SetFolder(folder.c_str());
    // Dropping the cache is what lets the changed file be seen; the queries above kept answering
    // from the first one although it had been overwritten.
    QuarnViewControllerBase::ResetStatusBarCache();
    EXPECT_TRUE(controller.PrefersStatusBarHidden());
    EXPECT_EQ(controller.PreferredStatusBarStyle(), 0);
    // Detaches the dictionary from the temporary folder before that is removed, and the cache is
    // emptied so later tests do not see this file's defaults.
    InfoDictionary::Main().SetFolder(nullptr);
    QuarnViewControllerBase::ResetStatusBarCache();
    std::filesystem::remove_all(folder);
}

// Version parts compare as numbers. As text, "11.0" would sort before "8.1" and reach no flag, but
// it reaches ten. Missing or extra parts are accepted, and an empty version reaches none.
TEST(ShellOSVersion, FlagsCountAnEqualVersion)
{
    struct Case
    {
        const char* version;
        // The thresholds ascend, so the flags set always form a run from the start: "9.0.2" sets
        // flags 0 to 3 and leaves 4 to 11 clear.
        int reached; // how many of the twelve, in order
    };
    const Case cases[] = {{"8.0", 0}, {"8.1", 1}, {"11.0", 10}, {"11.2", 12}, {"12.1", 12}, {"9.0.2", 4}, {"", 0}};
    for (const Case& c : cases)
    {
        const OSVersionFlags flags = ComputeOSVersionFlags(c.version);
        for (int i = 0; i < static_cast<int>(OSVersion::Count); ++i)
            EXPECT_EQ(flags.atLeast[i], i < c.reached) << c.version << " flag " << i;
    }
}

namespace ShellOrientationTestsLocal
{
// Player callbacks that do nothing and answer false, so a controller can be driven without an
// engine behind it.
PlayerShellCalls NoPlayerCalls()
{
    return PlayerShellCalls{[](const char*) {}, [] {}, [] {}, [] {}, [] { return false; }, [](bool) {}, [] { return false; }};
}
} // namespace ShellOrientationTestsLocal

// Turns each notification into one line of name, sender and user info, so a value that should have
// been left out shows as extra text. A null source application and an empty annotation both leave
// their keys out.
TEST(ShellNotifications, OpenURLPostsOnlyTheValuesGiven)
{
    QuarnAppController controller("", NoPlayerCalls());
    std::vector<std::string> log;
    // The null object means no filter by sender, so the line itself has to say whether the
    // controller sent it.
    const int32_t token = NotificationCenter::Default().AddObserver(nullptr, [&](const Notification& n) {
        std::string line = std::string(n.name.c_str()) + (n.object == &controller ? " controller" : " other");
        for (const NotificationEntry& entry : n.userInfo)
            line += std::string(" ") + entry.key.c_str() + "=" + entry.text.c_str();
        log.push_back(line);
    });
    controller.WillFinishLaunching();
    controller.OpenURL("quarn://level/2", nullptr, "");
    controller.OpenURL("quarn://a", "com.example.mail", "note");
    // The log's address only serves as a handler that is not null. The session name is the key and
    // its text is empty, hence "session-1=" in the expected list.
    controller.HandleEventsForBackgroundURLSession("session-1", &log);
    // The observer writes into the local log, so it is removed before that goes out of scope. The
    // OpenURL after it has no observer and adds no line.
    NotificationCenter::Default().RemoveObserver(token);
    controller.OpenURL("quarn://unheard", nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "kQuarnWillFinishLaunchingWithOptions controller",
                       "kQuarnOnOpenURL controller url=quarn://level/2",
                       "kQuarnOnOpenURL controller url=quarn://a sourceApplication=com.example.mail annotation=note",
                       "kQuarnHandleEventsForBackgroundURLSession controller session-1=",
                   }));
}

// A window with a root controller gets that controller's mask joined with the bit of the status
// bar's coming orientation. Here that is 16 for landscape left and 1 << 2 = 4 for the announced
// orientation 2. Without a window or a root controller the announced bit plays no part and all
// four are allowed.
TEST(ShellNotifications, WindowOrientationsIncludeTheStatusBarBitOnlyWithARootController)
{
    QuarnAppController controller("", NoPlayerCalls());
    controller.WillChangeStatusBarOrientation(2);
    EXPECT_EQ(controller.SupportedInterfaceOrientationsForWindow(nullptr), 30u);
    UIWindow window;
    EXPECT_EQ(controller.SupportedInterfaceOrientationsForWindow(&window), 30u);
    RecordingHost host;
    QuarnLandscapeLeftOnlyViewController root(host);
    window.SetRootViewController(&root);
    EXPECT_EQ(controller.SupportedInterfaceOrientationsForWindow(&window), 16u | 4u);
}

namespace ShellOrientationTestsLocal
{
// The engine's side of orientation requests, as a test sets it.
struct FakeRequests
{
    bool request = false;
    bool autorotate = false;
    bool allowedChanged = false;
    // Orientation 3 is the starting request, which is why a fixture without autorotation comes up
    // with the controller in slot 3.
    int32_t requested = 3;
    uint32_t enabled = 30;
    // Counts commits only. Committing does not clear the request, so a request stays pending over
    // several checks until the test changes it.
    int committed = 0;
};
// A global because the lambdas below capture nothing. They read it when called, so a test can
// change a field between two checks and the controller sees the new value.
FakeRequests g_Requests;

// Filled by position: request pending, autorotation, allowed set changed, requested orientation,
// commit, enabled mask.
OrientationRequests FakeOrientationRequests()
{
    return OrientationRequests{[] { return g_Requests.request; },      [] { return g_Requests.autorotate; },
                               [] { return g_Requests.allowedChanged; }, [] { return g_Requests.requested; },
                               [] { ++g_Requests.committed; },           [] { return g_Requests.enabled; }};
}

// A controller with its UI made for the fixed orientation 3, shown.
struct ShownController
{
    QuarnAppController controller{"", NoPlayerCalls()};
    explicit ShownController(bool autorotate = false)
    {
        // Reset before CreateUI, which reads the requests to choose the first controller; values
        // left by an earlier test would otherwise decide it.
        g_Requests = FakeRequests();
        g_Requests.autorotate = autorotate;
        controller.SetOrientationRequests(FakeOrientationRequests());
        controller.CreateUI();
        controller.ShowGameUI();
        // Drops whatever creating and showing the UI committed, so a test counts only its own
        // checks.
        g_Requests.committed = 0;
    }
    // The screen and the device profile are shared by the process, so tests may change both and
    // rely on this to put them back.
    ~ShownController()
    {
        UIScreen::Main().SetInterfaceOrientation(0);
        ResetDeviceProfile();
    }
};
} // namespace ShellOrientationTestsLocal

// Slots 1 to 4 hold the controllers locked to those orientations and slot 0 the autorotating one.
// A pending request is committed even when it asks for the orientation already shown.
TEST(ShellViewHandling, FixedRequestsTransitionOnlyToAnotherSlotAndAlwaysCommit)
{
    ShownController shown;
    QuarnAppController& c = shown.controller;
    ASSERT_EQ(c.GetRootController(), c.GetSlot(3));
    EXPECT_EQ(c.GetInterfaceOrientation(), 3);
    // Nothing pending: nothing committed.
    c.CheckOrientationRequest();
    EXPECT_EQ(g_Requests.committed, 0);
    // The current slot: committed, no transition.
    g_Requests.request = true;
    c.CheckOrientationRequest();
    EXPECT_EQ(g_Requests.committed, 1);
    EXPECT_EQ(c.GetRootController(), c.GetSlot(3));
    // Slots are filled on first use, so nothing has made the portrait controller yet.
    EXPECT_EQ(c.GetSlot(1), nullptr);
    // Portrait: the locked portrait controller, the screen and the view turned with it.
    g_Requests.requested = 1;
    // The request flag is still set from the step above; only the requested orientation changed,
    // and that alone leads to the transition.
    c.CheckOrientationRequest();
    EXPECT_EQ(g_Requests.committed, 2);
    ASSERT_NE(c.GetSlot(1), nullptr);
    EXPECT_EQ(c.GetRootController(), c.GetSlot(1));
    EXPECT_EQ(c.GetWindow()->RootViewController(), c.GetSlot(1));
    EXPECT_EQ(c.GetInterfaceOrientation(), 1);
    EXPECT_EQ(c.GetQuarnView()->ContentOrientation(), 1);
    // The window's bounds turned with the controller: portrait has to be narrower than it is high.
    EXPECT_LT(c.GetWindow()->bounds.size.width, c.GetWindow()->bounds.size.height);
    EXPECT_EQ(UIApplication::Shared().statusBarOrientation, 1);
}

// The controllers' appearance and layout notifications as a test observer hears them: the name, the
// object and the interface orientation the application controller holds at that moment.
struct HeardNotification
{
    std::string name;
    // Used only as an address to compare with, never followed.
    const void* object;
    int32_t orientation;
    bool operator==(const HeardNotification&) const = default;
};

// Keeps the controller by reference and reads its orientation inside each callback, so the
// controller must outlive the observer. Declaring it first in the test ensures that.
struct ViewNotificationObserver
{
    std::vector<HeardNotification> heard;
    int32_t token = 0;
    explicit ViewNotificationObserver(const QuarnAppController& controller)
    {
        token = NotificationCenter::Default().AddObserver(nullptr, [this, &controller](const Notification& n) {
            // Only names that begin with this prefix count, so other notifications of the
            // controller do not disturb the expected order.
            if (n.name.find("kQuarnView") == 0)
                heard.push_back({n.name.c_str(), n.object, controller.GetInterfaceOrientation()});
        });
    }
    ~ViewNotificationObserver() { NotificationCenter::Default().RemoveObserver(token); }
    // Hands over the list and leaves it empty, so each check covers just what was heard since the
    // last one.
    std::vector<HeardNotification> Take() { return std::exchange(heard, {}); }
};

// The first showing: will-appear (the locked controller has told the host its orientation by then),
// the layout pair around the root view's layout, did-appear. A transition to another slot adds the
// old controller's disappearance before the new one appears; each names the root controller of its
// moment. The launch screen never appeared (no layout pass shows it), so it does not disappear.
TEST(ShellViewHandling, ViewControllersPostTheirAppearanceInThePlatformsOrderWithTheRootControllerAsObject)
{
    // Built by hand, since ShownController would have shown the game before the observer could be
    // added between CreateUI and ShowGameUI.
    QuarnAppController c("", NoPlayerCalls());
    g_Requests = FakeRequests();
    c.SetOrientationRequests(FakeOrientationRequests());
    c.CreateUI();
    ViewNotificationObserver observer(c);
    EXPECT_NE(c.GetInterfaceOrientation(), 3) << "the launch leaves the screen's own orientation";
    c.ShowGameUI();
    UIViewController* landscape = c.GetSlot(3);
    ASSERT_NE(landscape, nullptr);
    EXPECT_EQ(observer.Take(), (std::vector<HeardNotification>{{kQuarnViewWillAppear, landscape, 3},
                                                               {kQuarnViewWillLayoutSubviews, landscape, 3},
                                                               {kQuarnViewDidLayoutSubviews, landscape, 3},
                                                               {kQuarnViewDidAppear, landscape, 3}}));
    // A layout pass with nothing marked tells nothing.
    c.GetWindow()->LayoutIfNeeded();
    // The first showing cleared the layout mark, so this pass finds nothing to lay out and posts
    // no layout pair.
    EXPECT_TRUE(observer.Take().empty());

    g_Requests.request = true;
    g_Requests.requested = 1;
    c.CheckOrientationRequest();
    UIViewController* portrait = c.GetSlot(1);
    ASSERT_NE(portrait, nullptr);
    // The landscape controller's disappearance already carries orientation 1: the application's
    // orientation changes before the old controller goes.
    EXPECT_EQ(observer.Take(), (std::vector<HeardNotification>{{kQuarnViewWillDisappear, landscape, 1},
                                                               {kQuarnViewDidDisappear, landscape, 1},
                                                               {kQuarnViewWillAppear, portrait, 1},
                                                               {kQuarnViewWillLayoutSubviews, portrait, 1},
                                                               {kQuarnViewDidLayoutSubviews, portrait, 1},
                                                               {kQuarnViewDidAppear, portrait, 1}}));
    // Does by hand what ShownController's destructor would do, and also resets the shared render
    // flags that showing the game changed.
    c.ReleaseUI();
    UIScreen::Main().SetInterfaceOrientation(0);
    ResetDeviceProfile();
    GetShellRenderFlags() = ShellRenderFlags();
}

// Starts locked to 3 with the device held at 4. One check has to fill slot 0, make it the root,
// turn the screen to the device and commit once.
TEST(ShellViewHandling, AutoRotationFromALockedControllerMakesTheDefaultOneAndTurnsToTheDevice)
{
    ShownController shown;
    QuarnAppController& c = shown.controller;
    DeviceProfile profile;
    profile.deviceOrientation = 4;
    SetDeviceProfile(profile);
    g_Requests.request = true;
    g_Requests.autorotate = true;
    c.CheckOrientationRequest();
    ASSERT_NE(c.GetSlot(0), nullptr);
    EXPECT_EQ(c.GetRootController(), c.GetSlot(0));
    EXPECT_EQ(UIScreen::Main().GetInterfaceOrientation(), 4);
    EXPECT_EQ(c.GetInterfaceOrientation(), 4);
    EXPECT_EQ(g_Requests.committed, 1);
}

TEST(ShellViewHandling, AChangedEnabledSetUnderAutoRotationReplacesTheDefaultControllerWhenItNoLongerFits)
{
    // Autorotation is on from the start, so slot 0 holds the root controller before any check.
    ShownController shown(true);
    QuarnAppController& c = shown.controller;
    UIViewController* first = c.GetSlot(0);
    ASSERT_EQ(c.GetRootController(), first);
    // Still allowed: the same controller, asked to follow the device.
    g_Requests.allowedChanged = true;
    c.CheckOrientationRequest();
    EXPECT_EQ(c.GetSlot(0), first);
    EXPECT_EQ(g_Requests.committed, 1);
    // The current orientation taken out of the set: a new default controller, transitioned to.
    const int32_t current = InterfaceOrientationOfController(c.GetRootController());
    // Clears one bit of the mask. If the current orientation were 3, then 30 - 8 = 22 would
    // remain, and the controller on screen would no longer be allowed.
    g_Requests.enabled = 30u & ~(1u << current);
    // No plain request is pending. The allowed-changed flag, still set from the first check, is
    // what makes the controller look at the set again.
    c.CheckOrientationRequest();
    EXPECT_NE(c.GetSlot(0), nullptr);
    EXPECT_EQ(c.GetRootController(), c.GetSlot(0));
    EXPECT_EQ(c.GetWindow()->RootViewController(), c.GetSlot(0));
    EXPECT_EQ(g_Requests.committed, 2);
}

TEST(ShellViewHandling, HomeButtonAndEdgeGestureChangesReachTheControllersFromSystem11)
{
    ShownController shown;
    QuarnAppController& c = shown.controller;
    DeviceProfile profile;
    profile.systemVersion = "10.3";
    SetDeviceProfile(profile);
    // The flags are a separate global computed from the version text, so changing the profile has
    // no effect on them until they are set again.
    SetOSVersionFlags(ComputeOSVersionFlags(GetDeviceProfile().systemVersion.c_str()));
    c.NotifyHideHomeButtonChange();
    c.NotifyDeferSystemGesturesChange();
    EXPECT_EQ(c.GetSlot(3)->homeIndicatorUpdates, 0);
    profile.systemVersion = "11.0";
    SetDeviceProfile(profile);
    SetOSVersionFlags(ComputeOSVersionFlags(GetDeviceProfile().systemVersion.c_str()));
    c.NotifyHideHomeButtonChange();
    c.NotifyDeferSystemGesturesChange();
    // One and not two: the calls made under 10.3 left no trace, and each call under 11.0 reached
    // the controller once.
    EXPECT_EQ(c.GetSlot(3)->homeIndicatorUpdates, 1);
    EXPECT_EQ(c.GetSlot(3)->edgeGestureUpdates, 1);
    ResetDeviceProfile();
    // ShownController restores the profile but not the flags, so they are computed again from the
    // restored profile; otherwise later tests would run with those of 11.0.
    SetOSVersionFlags(ComputeOSVersionFlags(GetDeviceProfile().systemVersion.c_str()));
}

TEST(ShellViewHandling, ShowingTheGameRunsOneFrameWithoutPresentingIt)
{
    ShownController shown;
    QuarnAppController& c = shown.controller;
    std::vector<bool> skipped;
    // Records the flag while the frame runs, since it is already cleared again when ShowGameUI
    // returns.
    c.SetRunOneFrame([&] { skipped.push_back(GetShellRenderFlags().skipPresent); });
    // A second showing. The first happened in ShownController's constructor, before there was a
    // frame callback to record anything.
    c.ShowGameUI();
    EXPECT_EQ(skipped, std::vector<bool>{true});
    EXPECT_FALSE(GetShellRenderFlags().skipPresent);
    EXPECT_TRUE(c.IsAppReady());
    GetShellRenderFlags() = ShellRenderFlags();
}

// Resigning only schedules the snapshot, and RunScheduledCalls makes it. Activation removes it, or
// leaves the scheduled call with nothing to do if it comes first.
TEST(ShellViewHandling, TheSnapshotIsMadeWhileResignedAndGoesOnActivation)
{
    ShownController shown;
    QuarnAppController& c = shown.controller;
    c.WillResignActive();
    c.RunScheduledCalls();
    ASSERT_NE(c.GetSnapshotView(), nullptr);
    EXPECT_EQ(c.GetSnapshotView()->Superview(), c.GetRootView());
    c.DidBecomeActive();
    c.RunScheduledCalls();
    EXPECT_EQ(c.GetSnapshotView(), nullptr);
    // An activation before the scheduled call ran: no snapshot.
    c.WillResignActive();
    // Both changes happen before the scheduled call runs, which then finds the application active.
    c.DidBecomeActive();
    c.RunScheduledCalls();
    EXPECT_EQ(c.GetSnapshotView(), nullptr);
    GetShellRenderFlags() = ShellRenderFlags();
}

TEST(ShellRendering, FramesArePresentedUnlessSkippedOrResigned)
{
    struct Delegate : RenderPluginDelegate
    {
        int inited = 0;
        // Claims every operation, so the controller may call any of them; only the one counted
        // below is overridden.
        bool Implements(RenderPluginOperation) const override { return true; }
        void MainDisplayInited(QuarnDisplaySurfaceBase*) override { ++inited; }
    };
    ShownController shown;
    QuarnAppController& c = shown.controller;
    Delegate delegate;
    c.SetRenderDelegate(&delegate);
    c.CallbackGfxInited();
    EXPECT_EQ(delegate.inited, 1);
    EXPECT_TRUE(c.AllowsScreenshot());
    EXPECT_TRUE(GetShellRenderFlags().renderingInited);
    struct Case
    {
        bool skip, resigned, presented;
    };
    // All four combinations: a frame is presented only when it is neither skipped nor run while
    // resigned.
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& k : cases)
    {
        // Written in each round because the flag is global and would otherwise carry over from the
        // case before.
        GetShellRenderFlags().skipPresent = k.skip;
        if (k.resigned)
            c.SetDidResignActive();
        else
            c.DidBecomeActive();
        EXPECT_EQ(NotifyPresent(), k.presented) << k.skip << k.resigned;
    }
    // The frame showGameUI runs once rendering is up is drawn, not presented; the surface rebuilt
    // before the game is ready runs none.
    c.DidBecomeActive();
    GetShellRenderFlags().appReady = false;
    std::vector<bool> presented;
    // Asks for the present from inside the frame, as the device would, so the answer reflects the
    // flag ShowGameUI sets around it.
    c.SetRunOneFrame([&] { presented.push_back(NotifyPresent()); });
    c.ShowGameUI();
    EXPECT_EQ(presented, std::vector<bool>{false});
    EXPECT_EQ(GetMetalDevice(), nullptr);
    GetShellRenderFlags() = ShellRenderFlags();
}

// The launch screen has its own root controller, so showing the game must both drop the screen and
// its controller and hand the window to the controller of the chosen slot.
TEST(ShellViewHandling, TheLaunchScreenShowsFromCreateUIUntilShowGameUI)
{
    QuarnAppController c("", NoPlayerCalls());
    c.SetOrientationRequests(FakeOrientationRequests());
    c.CreateUI();
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(c.GetWindow()->RootViewController(), SplashScreenController::Instance());
    EXPECT_EQ(SplashScreen::Instance()->Superview(), c.GetWindow());
    EXPECT_EQ(GetActivityIndicator(), nullptr) << "no indicator style in the information dictionary";
    c.ShowGameUI();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(GetLaunchScreenState().controller, nullptr);
    EXPECT_EQ(c.GetWindow()->RootViewController(), c.GetRootController());
    GetShellRenderFlags() = ShellRenderFlags();
}

TEST(ShellViewHandling, TheWindowsDisplayTableIsMadeOnceAndShowsTheMainView)
{
    // Without a display manager left by another test, the window's setup is the first to make one
    // and must log nothing.
    DisplayManager::Destroy();
    {
        // Declared before the controller so that messages logged during its construction are
        // caught.
        LogCapture log;
        ShownController shown;
        const DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->GetView(), shown.controller.GetQuarnView());
        EXPECT_FALSE(log.HasEntryContaining("called after creating handler"));
    }
    // A table made before the window is a programming error; the existing one is kept.
    DisplayManager& early = DisplayManager::Instance();
    LogCapture log;
    ShownController shown;
    EXPECT_TRUE(log.HasEntryContaining("[DisplayManager Initialize] called after creating handler"));
    // Same address, so the early table was not replaced, and the check after it shows that it
    // still took on the new controller's view.
    EXPECT_EQ(&DisplayManager::Instance(), &early);
    EXPECT_EQ(early.MainDisplay()->GetView(), shown.controller.GetQuarnView());
}

TEST(ShellRendering, EachDelegateElementChangesTheSameSurfaceSettingsInOrder)
{
    // Sets the sample count it is given, after recording the one it saw.
    struct Setter : RenderPluginDelegate
    {
        int32_t samples = 0;
        int32_t seen = -1;
        // Claims just this operation, so the setter is not asked about any other stage of
        // rendering.
        bool Implements(RenderPluginOperation operation) const override
        {
            return operation == RenderPluginOperation::OnBeforeMainDisplaySurfaceRecreate;
        }
        void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
        {
            seen = params->msaaSamples;
            params->msaaSamples = samples;
        }
    };
    ShownController shown;
    QuarnAppController& c = shown.controller;
    // Not ready, so bringing rendering up builds the surface without running a frame.
    GetShellRenderFlags().appReady = false;
    c.CallbackGfxInited();
    ASSERT_NE(c.GetMainSurface(), nullptr);
    // The sample count with no delegate at work, which serves as the baseline both for the first
    // setter and for the rebuild at the end.
    const int32_t unchanged = c.GetMainSurface()->msaaSamples;
    Setter first, second;
    first.samples = 2;
    second.samples = 8;
    RenderPluginArrayDelegate array;
    // Array order is call order, and all elements get the same settings: the first changes the
    // baseline to 2, the second sees 2 and leaves 8, and 8 is what the surface is built with.
    array.SetDelegateArray({&first, &second});
    c.SetRenderDelegate(&array);
    c.GetQuarnView()->RecreateRenderingSurface();
    EXPECT_EQ(first.seen, unchanged);
    EXPECT_EQ(second.seen, 2) << "the later element sees the earlier one's change";
    EXPECT_EQ(c.GetMainSurface()->msaaSamples, 8);
    // Without a delegate the surface is built with the settings the view wants.
    c.SetRenderDelegate(nullptr);
    c.GetQuarnView()->RecreateRenderingSurface();
    EXPECT_EQ(c.GetMainSurface()->msaaSamples, unchanged);
    GetShellRenderFlags() = ShellRenderFlags();
}

// The list is tried in order. With the default creators the first entry, Metal, cannot be made
// here, so the choice falls to the second, and the controller and the global accessor must agree
// on it.
TEST(ShellRendering, MetalThenOpenGLES3ChoosesOpenGLES3WithoutAMetalDevice)
{
    if (!GLESContext::IsPlatformAvailable())
        GTEST_SKIP() << "no EGL platform";
    LogCapture log;
    QuarnAppController c("", NoPlayerCalls());
    const int32_t renderers[] = {16, 11};
    EXPECT_EQ(c.SelectRenderingAPI(renderers, 2), kRenderingAPIOpenGLES3);
    EXPECT_EQ(c.GetRenderingAPI(), kRenderingAPIOpenGLES3);
    EXPECT_EQ(QuarnSelectedRenderingAPI(), static_cast<int32_t>(kRenderingAPIOpenGLES3));
    // The choice is kept outside the controller and would outlive it. A later test expects that
    // nothing has been chosen yet.
    GetPlayerRun().renderingAPI.Reset();
}

// Presents four times and expects one to count: the second is skipped, the third comes while
// resigned and the fourth after the hook is gone.
TEST(ShellRendering, TheDevicesPresentReachesTheControllerOnlyWhenItIsShown)
{
    QuarnAppController c("", NoPlayerCalls());
    InstallShellPresentHook();
    PresentFrameGLES(GLESFrameStatistics{});
    GetShellRenderFlags().skipPresent = true;
    PresentFrameGLES(GLESFrameStatistics{});
    GetShellRenderFlags().skipPresent = false;
    c.SetDidResignActive();
    PresentFrameGLES(GLESFrameStatistics{});
    // Active again before the hook goes, so the last present can be missed only because of the
    // missing hook.
    c.DidBecomeActive();
    RemoveShellPresentHook();
    PresentFrameGLES(GLESFrameStatistics{});
    EXPECT_EQ(c.GetFramesPresented(), 1);
}

TEST(ShellRendering, AccessorsAnswerNoneWithoutTheMainDisplaysSurface)
{
    QuarnAppController c("", NoPlayerCalls());
    // Holds only while no choice is left over, which is why the tests that select an API reset it
    // at their end.
    EXPECT_EQ(QuarnSelectedRenderingAPI(), 0) << "nothing chosen yet, and no assertion";
    EXPECT_EQ(GetEAGLContext(), GetSelectionGLESContext());
    // The main display is shared, and the zero buffers are expected only while it has no surface.
    if (GetMainDisplay().GetSurfaceGLES() == nullptr)
    {
        EXPECT_EQ(GetMainDisplaySystemColorBuffer(), 0u);
        EXPECT_EQ(GetMainDisplaySystemDepthBuffer(), 0u);
    }
    EXPECT_EQ(c.GetMainSurface(), nullptr) << "built only once rendering is up";
}

TEST(ShellEarlyInit, TheConsoleGoesToTheSystemLogUnlessADebuggerIsAttached)
{
    // Runs in a child process, so the replaced print hook and the record that early setup ran do
    // not reach other tests. The exit code carries the result: 0 when the hook matches and the
    // setup is recorded. The expected hook is worked out inside the child, so the test holds with
    // and without a debugger.
    EXPECT_EXIT(
        {
            SetConsolePrintHook(nullptr);
            EarlyShellInit();
            const ConsolePrintHook expected = IsDebuggerAttached() ? nullptr : &SystemLogConsolePrintHook;
            std::_Exit(GetConsolePrintHook() == expected && HasEarlyShellInitRun() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ShellRendering, MetalAccessorsAnswerTheStandInsObjectsOnlyWhenMetalIsChosen)
{
    if (!GLESContext::IsPlatformAvailable())
        GTEST_SKIP() << "no EGL platform";
    LogCapture log;
    QuarnAppController c("", NoPlayerCalls());
    const int32_t gles[] = {11};
    // OpenGL ES is chosen first, to show that the Metal accessors answer null even when an API has
    // been selected.
    c.SelectRenderingAPI(gles, 1);
    EXPECT_EQ(GetMetalDevice(), nullptr);
    EXPECT_EQ(GetMainDisplayCommandQueue(), nullptr);
    RenderingAPICreators creators = DefaultRenderingAPICreators();
    // The replaced creator lets the Metal entry succeed, so the list that otherwise falls through
    // to OpenGL ES now stops at its first entry.
    creators.createMetalDevice = &HasMetalSystemDevice;
    const int32_t metal[] = {16, 11};
    ASSERT_EQ(c.SelectRenderingAPI(metal, 2, creators), kRenderingAPIMetal);
    EXPECT_NE(GetMetalBundle(), nullptr);
    ASSERT_NE(GetMetalDevice(), nullptr);
    EXPECT_EQ(GetMetalDevice(), GetMetalDevice()) << "kept for the process";
    // Kept for the comparison below: frames and drawables must each have a queue of their own.
    void* frameQueue = GetMainDisplayCommandQueue();
    EXPECT_NE(frameQueue, nullptr);
    EXPECT_NE(GetMainDisplayDrawableCommandQueue(), nullptr);
    EXPECT_NE(GetMainDisplayDrawableCommandQueue(), frameQueue);
    // The Metal objects outlive the controller, so they are released by hand, and the kept choice
    // of API is then cleared for the tests that follow.
    ReleaseMetalObjects();
    GetPlayerRun().renderingAPI.Reset();
}
