// Performance reporting in the player, on data with the online-services settings in test mode: the
// session that the first scene starts sends the start-up times; once a configuration document
// enables the performance events and the frame-time event, loading the level scene sends its load
// times and the rendering information of the scene loaded and woken.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Modules/QuarnAnalytics/Dispatcher/EventContainer.h"
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace PlayerPerformanceReportingTests
{
using namespace PlayerStartupTests;
using namespace QuarnEngine::Analytics;

constexpr const char* kConfiguration =
    "{\"connect\":{\"events\":{\"limits\":{"
    "\"perf.renderingInfo.v3\":{\"enabled\":true},"
    "\"perf.sceneLoadingTime.v1\":{\"enabled\":true},"
    "\"perf.framDeltaTimeMS.v1\":{\"enabled\":true,\"continuous_event_config\":"
    "{\"collector_name\":\"col_framDeltaTimeMS\",\"period\":300}}}}},"
    "\"performance\":{\"enabled\":true}}";

// Every event the archive holds, container after container.
std::string ArchivedEvents(DispatcherService& dispatcher)
{
    dispatcher.Flush();
    dispatcher.GetScheduler().WaitForQueuedJobs();
    std::string events;
    for (const core::string& container : ListArchive(dispatcher.GetArchiveFolder()))
    {
        std::ifstream file((std::string(dispatcher.GetArchiveFolder().c_str()) + "/" + container.c_str() + "/e").c_str());
        std::string text;
        std::getline(file, text, '\0');
        events += text;
    }
    return events;
}

void ExpectPerformanceEvents()
{
    LoadFirstScene();
    SteppedFrames frames(0.02);
    frames.Step(5);
    AnalyticsCoreStats* service = GetAnalyticsCoreStats();
    if (service == nullptr || service->GetState() != AnalyticsServiceState::Running)
        FinishRun(7, "the service in test mode is not running after the first frames");
    service->GetConfigRouter().ProcessDocument(kConfiguration, true, true, 200);
    if (LoadSceneAsyncNameIndex("Level", -1, 0, 0, false) == nullptr)
        FinishRun(8, "the level scene does not load");
    frames.Step(60);
    const std::string events = ArchivedEvents(service->GetDispatcherService());
    const size_t startup = events.find("\"perf.startupTime.v1\"");
    if (startup == std::string::npos)
        FinishRun(9, "no start-up times");
    // The milestones after the module's start; the player shows no splash screen.
    const std::string startupEvent = events.substr(startup, events.find('}', startup) - startup);
    for (const char* milestone : {"gfx_before_init", "gfx_initialized", "gfx_done", "assemblies_done", "domain_done",
                                  "first_scene", "scene_init", "scene_done"})
    {
        if (startupEvent.find(std::string("\"") + milestone + "\":") == std::string::npos)
            FinishRun(12, (startupEvent + " lacks " + milestone).c_str());
    }
    if (events.find("\"perf.sceneLoadingTime.v1\"") == std::string::npos ||
        events.find("\"scene_name\":\"Level\"") == std::string::npos)
        FinishRun(10, "no load times of the level scene");
    if (events.find("\"perf.renderingInfo.v3\"") == std::string::npos ||
        events.find("\"ctx_name\":\"scene_loaded_after_awake\"") == std::string::npos)
        FinishRun(11, "no rendering information of the loaded scene");
    FinishRun(0);
}

TEST(PlayerPerformanceReporting, TheSessionSendsStartupLoadTimesAndRenderingInformation)
{
    EXPECT_EXIT(
        {
            NameRun("performance reporting in test mode");
            MakeRunFolder("-connect-test-mode");
            RunPlayerUntilTheTestEnds({.loadFirstScene = &ExpectPerformanceEvents});
        },
        testing::ExitedWithCode(0), "");
}
} // namespace PlayerPerformanceReportingTests
