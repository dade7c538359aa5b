// The application delegate's handling of the application's events, with the player's entry points
// replaced by counters: when the player starts, pauses and resumes, and the quit path.
#include "Classes/QuarnAppController.h"

#include "Classes/FrameDriver/FrameDriver.h"
#include "PlatformDependent/PlatformServices/LocalNotifications.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Bootstrap/Argv.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/LocalNotification.h"
#include "StandIns/UIKit/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace QuarnAppControllerTestsLocal
{
// The callbacks capture nothing, so they reach this state through the single g_Counts. The int
// members are results that tests read; paused and customBackground are also inputs, which a test
// sets to decide what the controller is told when it asks.
struct Counts
{
    int initNoGraphics = 0;
    int initGraphics = 0;
    int loadFirstScene = 0;
    int shutdown = 0;
    int pauses = 0;
    int resumes = 0;
    bool paused = false;
    bool customBackground = false;
    int quitHandlerCalls = 0;
};
Counts g_Counts;

// Zeroes the shared counts before building the callbacks, so each test or loop pass that
// constructs a controller this way starts fresh. Anything a test writes to g_Counts must therefore
// come after the constructor call.
PlayerShellCalls CountingCalls()
{
    g_Counts = Counts();
    return PlayerShellCalls{
        [](const char*) { ++g_Counts.initNoGraphics; },
        [] { ++g_Counts.initGraphics; },
        [] { ++g_Counts.loadFirstScene; },
        [] { ++g_Counts.shutdown; },
        [] { return g_Counts.paused; },
        [](bool paused) {
            // The conditional yields the counter itself, not a copy, so the increment lands in
            // pauses or resumes.
            ++(paused ? g_Counts.pauses : g_Counts.resumes);
            // Remembering the last state lets the query callback answer truthfully after a pause,
            // and lets tests check the final state as well as the number of calls.
            g_Counts.paused = paused;
        },
        [] { return g_Counts.customBackground; },
    };
}

// A launched controller whose first activation has run StartQuarn.
void LaunchAndStart(QuarnAppController& controller)
{
    // The order matters: launching does the non-graphics initialisation, activation schedules the
    // start, and running the scheduled calls carries it out.
    controller.DidFinishLaunching();
    controller.DidBecomeActive();
    controller.RunScheduledCalls();
}
} // namespace QuarnAppControllerTestsLocal

using namespace QuarnAppControllerTestsLocal;

TEST(QuarnAppController, StartsGraphicsOnceAfterTheFirstActivationWhenActivatedTwiceBeforeIt)
{
    QuarnAppController controller("/app", CountingCalls());
    EXPECT_EQ(GetAppController(), &controller);
    controller.DidFinishLaunching();
    EXPECT_EQ(g_Counts.initNoGraphics, 1);
    EXPECT_EQ(g_Counts.initGraphics, 0) << "graphics wait for the first activation";
    controller.DidBecomeActive();
    // This second activation arrives while the start is still pending and must not queue another.
    // The first RunScheduledCalls below returns true, the second returns false, and initGraphics
    // stays at 1.
    controller.DidBecomeActive();
    EXPECT_TRUE(controller.IsStartScheduled());
    EXPECT_EQ(g_Counts.initGraphics, 0) << "deferred to the run loop";
    EXPECT_TRUE(controller.RunScheduledCalls());
    EXPECT_FALSE(controller.RunScheduledCalls());
    EXPECT_EQ(g_Counts.initGraphics, 1);
    EXPECT_EQ(g_Counts.loadFirstScene, 1);
    EXPECT_TRUE(controller.IsAppReady());
}

TEST(QuarnAppController, OnlyMarksTheResignWhenResignedBeforeTheApplicationIsReady)
{
    QuarnAppController controller("/app", CountingCalls());
    controller.DidFinishLaunching();
    // Graphics have not been initialised at this point, so the resign sets its mark without
    // calling the player's pause callback.
    controller.WillResignActive();
    EXPECT_TRUE(controller.DidResignActive());
    EXPECT_EQ(g_Counts.pauses, 0);
    controller.DidBecomeActive();
    EXPECT_FALSE(controller.DidResignActive());
    EXPECT_TRUE(controller.RunScheduledCalls()) << "the activation after it still starts the player";
}

TEST(QuarnAppController, PausesOnResignAndResumesOnActivationWhenTheGameHadNotPaused)
{
    // The first two fields are set before the resign; the rest are expected afterwards. The counts
    // are not reset after the start, so pauses and resumes also show that launching and starting
    // called neither.
    struct Case
    {
        bool pausedByGame;
        bool customBackground;
        int pauses;
        int resumes;
        bool pausedAfterActivation;
    };
    const Case cases[] = {
        {false, false, 1, 1, false}, // the resign pauses, the activation resumes
        {true, false, 0, 0, true},   // the game's pause is left alone
        {false, true, 0, 0, false},  // the game handles the background itself
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "paused by game " << c.pausedByGame << ", custom " << c.customBackground);
        QuarnAppController controller("/app", CountingCalls());
        LaunchAndStart(controller);
        // Set after LaunchAndStart, so the start itself ran with an unpaused player and the resign
        // is the first event to see the case's values.
        g_Counts.paused = c.pausedByGame;
        g_Counts.customBackground = c.customBackground;
        controller.WillResignActive();
        EXPECT_TRUE(controller.DidResignActive()) << "frames stop either way";
        // For the second row the resign finds paused already true and records it. The activation
        // then leaves the player alone, giving 0 pauses, 0 resumes and a player that is still
        // paused.
        EXPECT_EQ(controller.WasPausedAtResign(), c.pausedByGame);
        controller.DidBecomeActive();
        EXPECT_EQ(g_Counts.pauses, c.pauses);
        EXPECT_EQ(g_Counts.resumes, c.resumes);
        EXPECT_EQ(g_Counts.paused, c.pausedAfterActivation);
        EXPECT_FALSE(controller.RunScheduledCalls()) << "the player starts only once";
    }
}

TEST(QuarnAppController, ShutsThePlayerDownWhenTerminated)
{
    // Two stepped frames between the activation and the termination (without "-frames" the
    // application would run frames until the game quits).
    const char* const argv[] = {"player", "-frames", "2"};
    // The parsed options are held outside the controller, so they must be in place before
    // RunApplicationMain. Parsing an empty command line afterwards keeps "-frames" from reaching
    // later tests.
    ParseCommandLineOptions(3, argv);
    QuarnAppController controller("/app", CountingCalls());
    EXPECT_EQ(RunApplicationMain(controller), 0);
    ParseCommandLineOptions(0, nullptr);
    EXPECT_EQ(g_Counts.initNoGraphics, 1);
    EXPECT_EQ(g_Counts.initGraphics, 1);
    EXPECT_EQ(g_Counts.shutdown, 1);
    EXPECT_NE(GetCurrentPlayerLoop(), nullptr); // frames ran
    // The loop outlives the run that created it. Left in place, it would break the next test,
    // which expects no current loop.
    FreePlayerLoops();
}

TEST(QuarnAppController, EndsWithStatusOneWithoutFramesWhenTheFrameCountIsBad)
{
    // "many" is not a number, so the run returns status 1 and creates no player loop, yet shutdown
    // is still called once.
    const char* const argv[] = {"player", "-frames", "many"};
    ParseCommandLineOptions(3, argv);
    QuarnAppController controller("/app", CountingCalls());
    EXPECT_EQ(RunApplicationMain(controller), 1);
    ParseCommandLineOptions(0, nullptr);
    EXPECT_EQ(GetCurrentPlayerLoop(), nullptr);
    EXPECT_EQ(g_Counts.shutdown, 1); // still shut down in order
}

TEST(QuarnAppController, CallsTheQuitHandlerInsteadOfEndingTheProcessWhenOneIsSet)
{
    QuarnAppController controller("/app", CountingCalls());
    // The handler receives its context as void*, so the cast must match the int* passed here.
    // g_Counts has static storage, so the address stays valid for the whole test.
    controller.SetQuitHandler([](void* counter) { ++*static_cast<int*>(counter); }, &g_Counts.quitHandlerCalls);
    QuitApplication();
    EXPECT_EQ(g_Counts.quitHandlerCalls, 1);
    EXPECT_TRUE(controller.DidResignActive());
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, which is why this test
// has a suite of its own.
TEST(QuarnAppControllerDeathTest, EndsTheProcessWithStatusZeroWhenQuitWithoutAHandler)
{
    // The block runs in a child process, so the exit does not end the test run. If QuitApplication
    // returned, _Exit(3) would give status 3 and fail the check for 0.
    EXPECT_EXIT(
        {
            QuarnAppController controller("/app", CountingCalls());
            QuitApplication();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
}

// Below 10.0 the display link has only a frame interval: a rate sets (int)(60 / rate) refreshes,
// so 25 runs at 30 per second like 30; from 10.0 on the rate is taken as asked.
TEST(QuarnAppController, FrameIntervalStandsInForTheRateOnSystemsBeforeTenWhenARateIsRequested)
{
    struct Case
    {
        const char* systemVersion;
        int32_t requested;
        // On 9.3 a request for 25 gives 60 / 25 = 2.4, cut to 2 refreshes, so the period is 2/60
        // of a second.
        int32_t interval; // 0: the preferred rate
        double period;
    };
    const Case cases[] = {
        {"9.3", 25, 2, 2.0 / 60.0}, {"9.3", 30, 2, 2.0 / 60.0}, {"9.3", 60, 1, 1.0 / 60.0},
        {"10.0", 25, 0, 1.0 / 25.0}, {"10.0", 30, 0, 1.0 / 30.0}, {"10.0", 60, 0, 1.0 / 60.0},
    };
    // The version flags are global, so they are saved here and put back after the loop. The checks
    // inside are EXPECTs, which do not return early, so a failed check still reaches the restore.
    const OSVersionFlags saved = GetOSVersionFlags();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.systemVersion << " asking " << c.requested);
        DeviceProfile profile;
        profile.systemVersion = c.systemVersion;
        SetDeviceProfile(profile);
        // The flags are derived from the profile just set, and both must be in place before the
        // driver is built and given its substitutes.
        SetOSVersionFlags(ComputeOSVersionFlags(GetDeviceProfile().systemVersion.c_str()));
        FrameDriver driver(FrameDriverMode::Stepped);
        ApplyDisplayLinkSubstitutes(driver);
        driver.CallbackFramerateChange(c.requested);
        // The driver still reports the rate that was asked for, 25, even where the interval makes
        // it tick at 30.
        EXPECT_EQ(driver.GetFramesPerSecond(), c.requested);
        EXPECT_EQ(driver.GetFrameInterval(), c.interval);
        EXPECT_DOUBLE_EQ(driver.GetTickPeriod(), c.period);
        const double before = driver.GetSteppedClock();
        driver.Run(3); // the stepped clock moves by the link's period
        // Asking 25, three ticks advance the clock by 0.1 seconds on 9.3 and 0.12 on 10.0. The
        // tolerance absorbs rounding from the repeated additions.
        EXPECT_NEAR(driver.GetSteppedClock() - before, 3.0 * c.period, 1e-9);
    }
    ResetDeviceProfile();
    SetOSVersionFlags(saved);
    FreePlayerLoops();
}

// The launch's notification and one received while running are both kept, as copies, in order;
// the one received while running is posted first.
TEST(QuarnAppController, KeepsACopyOfEachLocalNotificationInArrivalOrder)
{
    // The kept notifications live outside the controller, so leftovers would upset the counts and
    // indexes checked below.
    ClearLocalNotifications();
    std::vector<const void*> posted;
    const int32_t token = NotificationCenter::Default().AddObserver(
        kQuarnDidReceiveLocalNotification, [&posted](const Notification& notification) {
            const NotificationEntry* entry = notification.Find("notification");
            posted.push_back(entry != nullptr ? entry->pointer : nullptr);
        });
    UILocalNotification atLaunch;
    atLaunch.alertBody = "launched";
    atLaunch.applicationIconBadgeNumber = 3;
    UILocalNotification whileRunning;
    whileRunning.alertBody = "running";
    whileRunning.userInfo.push_back(NotificationEntry{core::string("level"), core::string("7"), nullptr});
    {
        QuarnAppController controller("/app", CountingCalls());
        controller.DidFinishLaunching(&atLaunch);
        EXPECT_EQ(GetLocalNotificationCount(), 1u);
        controller.DidBecomeActive();
        controller.RunScheduledCalls();
        controller.DidReceiveLocalNotification(&whileRunning);
        // A null notification is still posted, as the second entry in posted shows, but the kept
        // count stays at 2.
        controller.DidReceiveLocalNotification(nullptr); // nothing to keep
    }
    // The observer holds a reference to posted, so it must be removed before that vector goes out
    // of scope.
    NotificationCenter::Default().RemoveObserver(token);
    // Observers get the sender's own object, hence the comparison with the address of
    // whileRunning. The launch notification is kept without being posted to this observer.
    EXPECT_EQ(posted, (std::vector<const void*>{&whileRunning, nullptr}));
    // Changing both originals after the controller is gone shows that the kept entries share
    // neither the text nor the userInfo list with them.
    atLaunch.alertBody = "changed by its sender";
    whileRunning.userInfo.clear();
    // An ASSERT, because the following lines dereference entries 0 and 1.
    ASSERT_EQ(GetLocalNotificationCount(), 2u);
    EXPECT_EQ(std::string(GetLocalNotification(0)->alertBody.c_str()), "launched");
    EXPECT_EQ(GetLocalNotification(0)->applicationIconBadgeNumber, 3);
    EXPECT_EQ(std::string(GetLocalNotification(1)->alertBody.c_str()), "running");
    ASSERT_EQ(GetLocalNotification(1)->userInfo.size(), 1u);
    EXPECT_EQ(std::string(GetLocalNotification(1)->userInfo[0].text.c_str()), "7");
    // An index equal to the count gives null.
    EXPECT_EQ(GetLocalNotification(2), nullptr);
    ClearLocalNotifications();
}
