// The application delegate's handling of the application's events, with the player's entry points
// replaced by counters: when the player starts, pauses and resumes, and the quit path.
#include "Classes/QuarnAppController.h"

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Bootstrap/Argv.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace QuarnAppControllerTestsLocal
{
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
            ++(paused ? g_Counts.pauses : g_Counts.resumes);
            g_Counts.paused = paused;
        },
        [] { return g_Counts.customBackground; },
    };
}

// A launched controller whose first activation has run StartQuarn.
void LaunchAndStart(QuarnAppController& controller)
{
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
    controller.WillResignActive();
    EXPECT_TRUE(controller.DidResignActive());
    EXPECT_EQ(g_Counts.pauses, 0);
    controller.DidBecomeActive();
    EXPECT_FALSE(controller.DidResignActive());
    EXPECT_TRUE(controller.RunScheduledCalls()) << "the activation after it still starts the player";
}

TEST(QuarnAppController, PausesOnResignAndResumesOnActivationWhenTheGameHadNotPaused)
{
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
        g_Counts.paused = c.pausedByGame;
        g_Counts.customBackground = c.customBackground;
        controller.WillResignActive();
        EXPECT_TRUE(controller.DidResignActive()) << "frames stop either way";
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
    ParseCommandLineOptions(3, argv);
    QuarnAppController controller("/app", CountingCalls());
    EXPECT_EQ(RunApplicationMain(controller), 0);
    ParseCommandLineOptions(0, nullptr);
    EXPECT_EQ(g_Counts.initNoGraphics, 1);
    EXPECT_EQ(g_Counts.initGraphics, 1);
    EXPECT_EQ(g_Counts.shutdown, 1);
    EXPECT_NE(GetCurrentPlayerLoop(), nullptr); // frames ran
    FreePlayerLoops();
}

TEST(QuarnAppController, EndsWithStatusOneWithoutFramesWhenTheFrameCountIsBad)
{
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
    controller.SetQuitHandler([](void* counter) { ++*static_cast<int*>(counter); }, &g_Counts.quitHandlerCalls);
    QuitApplication();
    EXPECT_EQ(g_Counts.quitHandlerCalls, 1);
    EXPECT_TRUE(controller.DidResignActive());
}

TEST(QuarnAppControllerDeathTest, EndsTheProcessWithStatusZeroWhenQuitWithoutAHandler)
{
    EXPECT_EXIT(
        {
            QuarnAppController controller("/app", CountingCalls());
            QuitApplication();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
}
