// The player's entry points as the shell drives them: pause and resume messages, the quit flag and
// its shut-down, the rendering-API list, and the player program run headless with a touch script.
#include "Classes/PlayerShell.h"
#include "Classes/QuarnAppController.h"
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Bootstrap/Argv.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace PlayerEntryTests
{
std::vector<std::string> g_Messages;

void RecordMessage(const MessageIdentifier& message, bool value)
{
    g_Messages.push_back(std::string(message.messageName) + (value ? "(true)" : "(false)"));
}

// Records what the entry points send to every game object; the preferences go to a temporary
// Library folder, and the pause state starts as running.
struct PauseFixture
{
    FoundationTestFolder folder;
    PauseFixture()
    {
        g_Messages.clear();
        SetMessageToEveryoneSender(&RecordMessage);
        ForcePlayerPauseState(0);
    }
    ~PauseFixture()
    {
        RunDeferredPlatformStep(); // nothing left pending for the next test
        SetMessageToEveryoneSender(nullptr);
        ForcePlayerPauseState(0);
    }
};

using Messages = std::vector<std::string>;

int g_Shutdowns = 0;
PlayerShellCalls ShutdownCountingCalls()
{
    g_Shutdowns = 0;
    return PlayerShellCalls{[](const char*) {},
                            [] {},
                            [] {},
                            [] {
                                ++g_Shutdowns;
                                fprintf(stderr, "shutdown ran\n");
                            },
                            [] { return false; },
                            [](bool) {},
                            [] { return false; }};
}
} // namespace PlayerEntryTests

TEST(PlayerEntry, SendsOnePauseMessageInsideTheExtraFrameWhenWillPauseComesFirst)
{
    using namespace PlayerEntryTests;
    PauseFixture fixture;
    QuarnWillPause();
    EXPECT_TRUE(g_Messages.empty()) << "only marked";
    RunDeferredPlatformStep(); // the one more repaint's frame
    EXPECT_EQ(g_Messages, Messages{"OnApplicationPause(true)"});
    QuarnPause(1);
    EXPECT_EQ(g_Messages, Messages{"OnApplicationPause(true)"}) << "QuarnPause does not send it again";
    RunDeferredPlatformStep();
    EXPECT_EQ(g_Messages.size(), 1u);
}

TEST(PlayerEntry, SendsThePauseMessageAtOnceWithoutWillPause)
{
    using namespace PlayerEntryTests;
    PauseFixture fixture;
    QuarnPause(1);
    EXPECT_EQ(g_Messages, Messages{"OnApplicationPause(true)"});
    QuarnPause(0);
    EXPECT_EQ(g_Messages, (Messages{"OnApplicationPause(true)", "OnApplicationPause(false)"}));
}

TEST(PlayerEntry, LeavesTheResumeToQuarnPauseWhileAPauseMessageStillWaits)
{
    using namespace PlayerEntryTests;
    PauseFixture fixture;
    QuarnWillPause();
    ForcePlayerPauseState(2); // paused before the marked message was delivered
    QuarnWillResume();
    QuarnPause(0);
    RunDeferredPlatformStep();
    EXPECT_EQ(g_Messages, (Messages{"OnApplicationPause(true)", "OnApplicationPause(false)"}))
        << "the resume is sent directly, after the pause message that still waited";
}

TEST(PlayerEntry, WritesThePreferencesWhenPausedOrResumed)
{
    using namespace PlayerEntryTests;
    PauseFixture fixture;
    PlayerPrefs::SetInt("stars", 3);
    QuarnPause(1);
    ResetStandardUserDefaults(); // the process is killed in the background
    EXPECT_EQ(PlayerPrefs::GetInt("stars", 0), 3);
}

TEST(PlayerEntry, SendsFocusMessagesAndPausesInTheShellsOrderOnResignAndActivation)
{
    using namespace PlayerEntryTests;
    static std::vector<std::string> s_Calls;
    static bool s_Paused;
    s_Calls.clear();
    s_Paused = false;
    PlayerShellCalls calls = ShutdownCountingCalls();
    calls.isPaused = [] { return s_Paused; };
    calls.pause = [](bool paused) {
        s_Calls.push_back(paused ? "pause(1)" : "pause(0)");
        s_Paused = paused;
    };
    calls.willPause = [] { s_Calls.push_back("willPause"); };
    calls.willResume = [] { s_Calls.push_back("willResume"); };
    calls.repaint = [] { s_Calls.push_back("repaint"); };
    calls.setFocus = [](bool focus) { s_Calls.push_back(focus ? "focus(true)" : "focus(false)"); };
    QuarnAppController controller("/app", calls);
    controller.DidFinishLaunching();
    controller.DidBecomeActive();
    controller.RunScheduledCalls();
    s_Calls.clear();
    controller.WillResignActive();
    controller.DidBecomeActive();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"focus(false)", "willPause", "repaint", "pause(1)", "willResume",
                                                 "pause(0)", "focus(true)"}));
}

TEST(PlayerEntryDeathTest, ShutsThePlayerDownThenEndsWithStatusZeroWhenTheFramePumpSeesQuitWithoutAHandler)
{
    using namespace PlayerEntryTests;
    EXPECT_EXIT(
        {
            QuarnAppController controller("/app", ShutdownCountingCalls());
            controller.QuitFromFrame();
            controller.WillTerminate(); // the termination does not shut down twice
            if (g_Shutdowns != 1)
                std::_Exit(4);
            QuitApplication();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "shutdown ran");
}

TEST(PlayerEntryDeathTest, StopsFramesAndShutsDownOnceWhenSigtermArrives)
{
    using namespace PlayerEntryTests;
    EXPECT_EXIT(
        {
            // Real-time frames without "-frames": only the quit flag ends them.
            ParseCommandLineOptions(0, nullptr);
            QuarnAppController controller("/app", ShutdownCountingCalls());
            InstallQuitSignalHandlers();
            raise(SIGTERM); // only sets the flag: the process goes on
            const int status = RunApplicationMain(controller);
            FreePlayerLoops();
            std::_Exit(status == 0 && g_Shutdowns == 1 && IsQuitSignalled() ? 0 : 5);
        },
        testing::ExitedWithCode(0), "shutdown ran");
}
