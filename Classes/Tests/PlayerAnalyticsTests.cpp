// The analytics service in the player: on the sample data, which has no online-services settings, the
// first scene starts the analytics session but the service stays unset (state 0) and keeps and
// stores nothing, while the module's script-field table exists; on data with the settings in test
// mode it runs from the first scene on, its archive's oldest container holding the session's start,
// and each launch counts one more session in the player's preferences.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/Dispatcher/EventContainer.h"
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/MonoSerialization/SerializationCommand.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "StandIns/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace PlayerAnalyticsTests
{
using namespace PlayerStartupTests;
using QuarnEngine::Analytics::AnalyticsCoreStats;
using QuarnEngine::Analytics::GetAnalyticsCoreStats;
constexpr int kFrames = 5;

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The first scene and a few frames; then the service is looked at.
AnalyticsCoreStats& RunFramesAndTakeTheService()
{
    LoadFirstScene();
    SteppedFrames frames(0.02);
    frames.Step(kFrames);
    AnalyticsCoreStats* service = GetAnalyticsCoreStats();
    if (service == nullptr)
        FinishRun(7, "the analytics module made no service");
    const AnalyticsSessionService* session = GetSessionService();
    if (session == nullptr || session->GetState() != AnalyticsSessionState::Started)
        FinishRun(8, "the first scene did not start the analytics session");
    return *service;
}

void ExpectAnIdleService()
{
    AnalyticsCoreStats& service = RunFramesAndTakeTheService();
    if (service.GetState() != AnalyticsServiceState::None)
        FinishRun(9, "the service set up without online-services settings");
    if (service.GetDispatcherService().IsInitialized() || !service.GetDispatcherService().GetQueuedEvents().empty() ||
        service.GetPendingEventCount() != 0)
        FinishRun(10, "the service keeps events without settings");
    if (Exists(std::string(DocumentsFolderPath()) + "/Quarn"))
        FinishRun(11, "the service stored something");
    if (GetTransferScriptingTraits(kTransferKindConfigTreeRead) == nullptr)
        FinishRun(12, "the module built no script-field table once the assemblies were loaded");
    FinishRun(0);
}

void ExpectARunningService()
{
    AnalyticsCoreStats& service = RunFramesAndTakeTheService();
    if (service.GetState() != AnalyticsServiceState::Running)
        FinishRun(9, "the service in test mode is not running after the first frames");
    // The session's start closes its container at once: once the back end's worker has run what
    // was queued, the archive's oldest container holds it (the uploads to the closed port keep it).
    QuarnEngine::Analytics::DispatcherService& dispatcher = service.GetDispatcherService();
    dispatcher.GetScheduler().WaitForQueuedJobs();
    const std::vector<core::string> containers = QuarnEngine::Analytics::ListArchive(dispatcher.GetArchiveFolder());
    std::string events;
    if (!containers.empty())
    {
        std::ifstream file((std::string(dispatcher.GetArchiveFolder().c_str()) + "/" + containers.front().c_str() + "/e").c_str());
        std::getline(file, events, '\0');
    }
    if (events.find("\"analytics.appStart.v1\"") == std::string::npos)
        FinishRun(10, "the session's start was not the first event handed on");
    FinishRun(0);
}

TEST(PlayerAnalytics, WithoutOnlineServicesSettingsTheServiceStaysUnsetAndStoresNothing)
{
    EXPECT_EXIT(
        {
            NameRun("analytics without settings");
            MakeRunFolder();
            RunPlayerUntilTheTestEnds({.loadFirstScene = &ExpectAnIdleService});
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlayerAnalytics, WithSettingsInTestModeTheServiceRunsFromTheFirstScene)
{
    EXPECT_EXIT(
        {
            NameRun("analytics in test mode");
            MakeRunFolder("-connect-test-mode");
            RunPlayerUntilTheTestEnds({.loadFirstScene = &ExpectARunningService});
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlayerAnalytics, EachLaunchCountsOneMoreSession)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, "-connect-test-mode"));
    const std::string preferences = PlayerHome(player.program) + "/data/quarn3d/Preferences/quarn-player.defaults";
    for (const char* expected : {"1", "2"})
    {
        const ProcessResult result = RunCommand(player.Command() + " -frames 3");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        UserDefaults defaults(preferences.c_str());
        DefaultsValue count;
        ASSERT_TRUE(defaults.GetValue(AnalyticsSessionService::kSessionCountKey, count)) << preferences;
        EXPECT_EQ(std::string(count.text.c_str()), expected);
    }
}
} // namespace PlayerAnalyticsTests
