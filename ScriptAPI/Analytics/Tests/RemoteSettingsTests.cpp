// The remote settings as script code hears of them: the service's "prefs" follower raises
// RemoteSettings.Updated and Completed from main-thread jobs, only when the queue runs them, and
// BeforeFetchFromServer at once when a configuration request is about to be built.
#include "Modules/QuarnAnalytics/RemoteConfigRouter.h"
#include "Modules/QuarnAnalytics/RemoteConfigSettings.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "ScriptAPI/Analytics/RemoteSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RemoteSettingsTests
{
using QuarnEngine::RemoteSettings;
using namespace QuarnEngine::Analytics;

std::vector<std::string> s_Heard;

void Updated()
{
    s_Heard.push_back("updated");
}
void BeforeFetch()
{
    s_Heard.push_back("before");
}
void Completed(bool fromServer, bool changed, int32_t response)
{
    s_Heard.push_back("completed " + std::to_string(fromServer) + std::to_string(changed) + " " + std::to_string(response));
}

class RemoteSettingsScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    RemoteSettingsScript() : ScriptAPIFixture({"QuarnEngine.QuarnAnalyticsModule.dll"}) {}
};

TEST_F(RemoteSettingsScript, TheEventsComeFromTheMainThreadsJobs)
{
    const bool ownsQueue = GetBackgroundJobQueue() == nullptr;
    if (ownsQueue)
        CreateBackgroundJobQueue();
    s_Heard.clear();
    auto updated = RemoteSettings::UpdatedEventHandler::Static<&Updated>();
    auto before = System::Action<>::Static<&BeforeFetch>();
    auto completed = RemoteSettings::CompletedHandler::Static<&Completed>();
    RemoteSettings::add_Updated(updated);
    RemoteSettings::add_BeforeFetchFromServer(before);
    RemoteSettings::add_Completed(completed);

    RemoteConfigRouter* router = new RemoteConfigRouter();
    {
        RemoteConfigSettings prefs("prefs", &RemoteConfigSettings::CallScriptUpdated, 0);
        prefs.Attach(router);
        router->RaiseBeforeRequest();
        EXPECT_EQ(s_Heard, (std::vector<std::string>{"before"})) << "called directly";
        router->ProcessDocument(R"({"prefs":{"speed":2}})", true, true, 200);
        EXPECT_EQ(s_Heard.size(), 1u) << "queued for the main thread";
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        EXPECT_EQ(s_Heard, (std::vector<std::string>{"before", "updated", "completed 11 200"}));
        prefs.Detach();
    }
    router->Release();
    RemoteSettings::remove_Updated(updated);
    RemoteSettings::remove_BeforeFetchFromServer(before);
    RemoteSettings::remove_Completed(completed);
    if (ownsQueue)
        DestroyBackgroundJobQueue();
}
} // namespace RemoteSettingsTests
