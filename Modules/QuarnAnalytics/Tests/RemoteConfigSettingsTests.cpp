// The section follower of the remote settings: its updated callback runs on the main thread's job
// queue only for documents holding its section, an absent section clears it, only the service's own
// instance hears before requests and after documents, and attaching or detaching twice changes nothing.
#include "Modules/QuarnAnalytics/RemoteConfigRouter.h"
#include "Modules/QuarnAnalytics/RemoteConfigSettings.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace RemoteConfigSettingsTests
{
namespace
{
using namespace QuarnEngine::Analytics;

// Holds the followers whose callback has run, in order. The tests route JSON documents through a
// router, run the main thread's jobs by hand and compare this list before and after, which
// separates a callback that is queued from one that has run. The callback is a plain function
// without a context argument, so the list lives at file level and SetUp empties it.
std::vector<const RemoteConfigSettings*> s_Updated;

void RecordUpdated(RemoteConfigSettings& settings)
{
    s_Updated.push_back(&settings);
}

class RemoteConfigSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Runs also where no other test made the queue.
        if (GetBackgroundJobQueue() == nullptr)
        {
            CreateBackgroundJobQueue();
            m_OwnsQueue = true;
        }
        s_Updated.clear();
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    }
    void TearDown() override
    {
        // Runs what the test left queued while the router still exists; only then are the router
        // and, if this fixture made it, the queue given up.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        m_Router->Release();
        if (m_OwnsQueue)
            DestroyBackgroundJobQueue();
    }
    // Stands for a changed document with response code 200. The test that checks the stored code
    // calls ProcessDocument itself with 304.
    void Route(const char* document, bool fromServer)
    {
        m_Router->ClearDocumentHash();
        m_Router->ProcessDocument(document, fromServer, true, 200);
    }
    RemoteConfigRouter* m_Router = new RemoteConfigRouter();
    bool m_OwnsQueue = false;
};

TEST_F(RemoteConfigSettingsTest, TheSectionIsFollowedAndTheCallbackRunsOnTheMainThread)
{
    Route(R"({"prefs":{"speed":2}})", false);
    RemoteConfigSettings settings("prefs", &RecordUpdated, 1);
    // The document was routed before this follower existed, so Attach has to pick the section up
    // from the router's current document.
    settings.Attach(m_Router);
    ASSERT_NE(settings.GetSection(), nullptr) << "the current document at once";
    EXPECT_TRUE(s_Updated.empty()) << "queued, not run";
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(s_Updated.size(), 1u);

    Route(R"({"prefs":{"speed":3}})", true);
    EXPECT_TRUE(settings.WasUpdatedFromServer());
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(s_Updated.size(), 2u);

    Route(R"({"other":{}})", true);
    EXPECT_EQ(settings.GetSection(), nullptr) << "an absent section clears it";
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(s_Updated.size(), 2u) << "and calls nothing";
    settings.Detach();
}

TEST_F(RemoteConfigSettingsTest, OnlyTheServicesInstanceHearsRequestsAndCompletions)
{
    // The last argument decides the role: with 1 the instance follows its section only, with 0 it
    // also registers for requests and completed documents.
    RemoteConfigSettings scripts("prefs", &RecordUpdated, 1);
    scripts.Attach(m_Router);
    EXPECT_EQ(m_Router->GetBeforeRequest().GetCount(), 0u);
    EXPECT_EQ(m_Router->GetConfigUpdated().GetCount(), 0u);

    RemoteConfigSettings service("prefs", &RecordUpdated, 0);
    service.Attach(m_Router);
    EXPECT_EQ(m_Router->GetBeforeRequest().GetCount(), 1u);
    EXPECT_EQ(m_Router->GetConfigUpdated().GetCount(), 1u);
    m_Router->ProcessDocument(R"({"prefs":{}})", true, true, 304);
    EXPECT_TRUE(service.GetCompletedFromServer());
    EXPECT_TRUE(service.GetCompletedChanged());
    EXPECT_EQ(service.GetCompletedResponse(), 304);
    // Both instances follow "prefs", but the completion reached only the other one, so this code
    // keeps its initial 0.
    EXPECT_EQ(scripts.GetCompletedResponse(), 0);

    service.Attach(m_Router);
    EXPECT_EQ(m_Router->GetConfigUpdated().GetCount(), 1u) << "attached once";
    // One entry for each of the two instances; the repeated Attach added no third.
    EXPECT_EQ(m_Router->GetListeners("prefs").GetCount(), 2u);
    service.Detach();
    // A second Detach must not take the other instance's entry with it: the count below is 1, not
    // 0.
    service.Detach();
    EXPECT_FALSE(service.IsAttached());
    EXPECT_EQ(m_Router->GetBeforeRequest().GetCount(), 0u);
    EXPECT_EQ(m_Router->GetListeners("prefs").GetCount(), 1u);
    scripts.Detach();
    RemoteConfigSettings never("prefs", &RecordUpdated, 0);
    // Attaching to no router leaves the instance unattached, and the Detach after it has nothing
    // to undo.
    never.Attach(nullptr);
    never.Detach();
    EXPECT_FALSE(never.IsAttached());
}
// The follower is destroyed at the end of the inner block without a Detach call, while its update
// is still waiting in the queue. Running the queue afterwards must not reach the dead object.
TEST_F(RemoteConfigSettingsTest, AFollowerDestroyedBeforeItsJobRunsIsSkipped)
{
    Route(R"({"prefs":{}})", false);
    {
        RemoteConfigSettings settings("prefs", &RecordUpdated, 0);
        settings.Attach(m_Router);
        m_Router->ProcessDocument(R"({"prefs":{"a":1}})", true, true, 200);
    }
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_TRUE(s_Updated.empty());
}
} // namespace
} // namespace RemoteConfigSettingsTests
