// The scripts' entry points of the analytics service against a loopback configuration server and
// collector: each refusal with its code and nothing written, the "analytics" section's limits with
// the hourly counters of custom events (one for the names "custom_limits" lists, one shared), and the
// JSON of a custom event and a transaction in the collected upload.
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
#include "Modules/QuarnAnalytics/Tests/AnalyticsCycleDriver.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "Tests/Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace AnalyticsCustomEventsTests
{
namespace
{
using namespace QuarnEngine::Analytics;

class AnalyticsCustomEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (GetBackgroundJobQueue() == nullptr)
        {
            CreateBackgroundJobQueue();
            m_OwnsQueue = true;
        }
        // Each case a fresh installation: a document's sections keep what an earlier one stored.
        m_Folder = std::make_unique<FoundationTestFolder>();
        m_Settings = Object::Produce<QuarnConnectSettings>();
        m_Settings->m_Enabled = true;
        m_Settings->m_TestMode = true;
        m_Settings->m_QuarnAnalyticsSettings.ForceEnabled(true);
        SetManagerInContext(kQuarnConnectSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        if (m_Service != nullptr)
        {
            WaitForCloudWorker(m_Service->GetDispatcherService().GetScheduler());
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            m_Service.reset();
            DestroySessionService();
        }
        SetManagerInContext(kQuarnConnectSettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
        m_Folder.reset();
        if (m_OwnsQueue)
            DestroyBackgroundJobQueue();
    }
    // The service made as the module makes it, started, with the document's configuration applied.
    void Start(const std::string& document)
    {
        LoopbackRoute config{"/config", 200, {}, document};
        LoopbackRoute events{"/events", 200, {}, ""};
        m_Server = std::make_unique<LoopbackServer>(std::vector<LoopbackRoute>{config, events});
        m_Settings->m_ConfigUrl = m_Server->Url("/config").c_str();
        m_Settings->m_EventUrl = m_Server->Url("/events").c_str();
        CreateSessionService();
        m_Service = std::make_unique<QuarnAnalytics>();
        m_Service->GetDispatcherService().RecordQueuedEvents(true);
        m_Service->AttachConfig();
        AnalyticsCycleDriver driver(*m_Service);
        GetSessionService()->SetState(AnalyticsSessionState::Started, AnalyticsSessionReason::FirstSceneLoaded);
        ASSERT_TRUE(driver.Complete());
        m_Service->GetDispatcherService().SetListener(m_Service.get());
    }
    size_t Queued(const std::string& name)
    {
        size_t count = 0;
        for (const DispatcherService::QueuedEvent& event : m_Service->GetDispatcherService().GetQueuedEvents())
            count += name == event.name.c_str() ? 1 : 0;
        return count;
    }
    size_t Written() { return Queued("analytics.custom.v1") + Queued("analytics.transaction.v1"); }
    // The uploads' text, one request after the other.
    std::string Uploads()
    {
        std::string text;
        for (const LoopbackRequest& request : m_Server->GetRequests())
            text += request.path == "/events" ? request.body + "\n" : std::string();
        return text;
    }

    std::unique_ptr<FoundationTestFolder> m_Folder;
    SteppedEngineClock m_Clock;
    QuarnConnectSettings* m_Settings = nullptr;
    std::unique_ptr<LoopbackServer> m_Server;
    std::unique_ptr<QuarnAnalytics> m_Service;
    bool m_OwnsQueue = false;
};

std::unique_ptr<UserCustomEvent> EventWith(const char* name, int params, size_t textSize = 1)
{
    auto event = std::make_unique<UserCustomEvent>(name);
    for (int i = 0; i < params; ++i)
        event->AddString(("k" + std::to_string(i)).c_str(), core::string(std::string(textSize, 'x').c_str()));
    return event;
}

TEST_F(AnalyticsCustomEventsTest, EachEntryPointAnswersItsCodeAndWritesOnlyWhenAccepted)
{
    struct Case
    {
        const char* what;
        bool analyticsSettings;
        const char* document;
        std::function<int32_t(QuarnAnalytics&)> call;
        int32_t result;
    };
    const auto named = [](QuarnAnalytics& service) { return service.SendCustomEventName("level_done"); };
    const auto custom = [](int params, size_t size) {
        return [=](QuarnAnalytics& service) { return service.SendCustomEvent(EventWith("level_done", params, size).get()); };
    };
    const auto buy = [](const char* product, const char* currency) {
        return [=](QuarnAnalytics& service) { return service.Transaction(product, currency, "", "", false, 2.5); };
    };
    const char* limited = R"({"analytics":{"events":{"custom_event":{"max_num_of_items":2,"limits":11,"max_total_items_size":30}}}})";
    const Case cases[] = {
        {"settings off: name", false, "{}", named, 1},
        {"settings off: event", false, "{}", custom(1, 1), 1},
        {"settings off: transaction", false, "{}", buy("sword", "EUR"), 1},
        {"settings off: no event", false, "{}", [](QuarnAnalytics& s) { return s.SendCustomEvent(nullptr); }, 6},
        {"section off: name", true, R"({"analytics":{"enabled":false}})", named, 2},
        {"section off: transaction", true, R"({"analytics":{"enabled":false}})", buy("sword", "EUR"), 2},
        {"too many parameters", true, limited, custom(3, 1), 3},
        {"a long name", true, limited, [](QuarnAnalytics& s) { return s.SendCustomEventName("level_done_9"); }, 4},
        {"too large parameters", true, limited, custom(2, 20), 4},
        {"within the limits", true, limited, custom(2, 10), 0},
        {"an empty currency", true, "{}", buy("sword", ""), 6},
        {"an empty product", true, "{}", buy("", "EUR"), 6},
        {"a missing event", true, "{}", [](QuarnAnalytics& s) { return s.SendCustomEvent(nullptr); }, 6},
        {"an accepted name", true, "{}", named, 0},
        {"an accepted transaction", true, "{}", buy("sword", "EUR"), 0},
    };
    for (const Case& c : cases)
    {
        m_Settings->m_QuarnAnalyticsSettings.ForceEnabled(c.analyticsSettings);
        Start(c.document);
        const size_t before = Written();
        EXPECT_EQ(c.call(*m_Service), c.result) << c.what;
        EXPECT_EQ(Written() - before, c.result == 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(m_Service->IsEnabled(), c.analyticsSettings && std::string(c.document).find("false") == std::string::npos)
            << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(AnalyticsCustomEventsTest, ANameListedInCustomLimitsIsCountedApart)
{
    Start(R"({"analytics":{"events":{"custom_limits":{"boss":{"max_event_per_hour":2}}}}})");
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(m_Service->SendCustomEventName("step"), 0) << i;
    EXPECT_EQ(m_Service->SendCustomEventName("other"), 5) << "the 101st custom event of the hour";
    EXPECT_EQ(m_Service->SendCustomEventName("step"), 5);
    EXPECT_EQ(Queued("analytics.customLimitReached.v1"), 1u) << "one notice a window";
    EXPECT_EQ(m_Service->SendCustomEventName("boss"), 0) << "its own counter";
    EXPECT_EQ(m_Service->SendCustomEventName("boss"), 0);
    EXPECT_EQ(m_Service->SendCustomEventName("boss"), 5);
    EXPECT_EQ(Queued("analytics.customLimitReached.v1"), 2u);
    m_Clock.StepSeconds(3600);
    EXPECT_EQ(m_Service->SendCustomEventName("step"), 0) << "a new hour";
}

TEST_F(AnalyticsCustomEventsTest, TheCollectorReceivesTheCustomEventAndTheTransaction)
{
    Start("{}");
    UserCustomEvent event("run_outcome");
    ASSERT_TRUE(event.AddString("level", "bridge 3"));
    ASSERT_TRUE(event.AddInt32("arrivals", -4));
    ASSERT_TRUE(event.AddUInt64("hash", 0x83f68c64e2fae9b3ull));
    ASSERT_TRUE(event.AddBool("won", true));
    ASSERT_TRUE(event.AddDouble("cost", 169.5));
    EXPECT_FALSE(event.AddInt32("arrivals", 1)) << "a key is added once";
    ASSERT_EQ(m_Service->SendCustomEvent(&event), 0);
    ASSERT_EQ(m_Service->Transaction("sword", "EUR", "", "", false, 2.5), 0);
    ASSERT_EQ(m_Service->Transaction("shield", "USD", "data", "", true, 1.0), 0);
    ASSERT_TRUE(DeliverAnalyticsUploads(*m_Service));

    const std::string purchase = Uploads();
    EXPECT_TRUE(std::regex_search(purchase, std::regex(R"("type":"analytics.custom.v1","msg":\{"custom_params":\{"level":"bridge 3","arrivals":-4,)"
                                                       R"("hash":9508942028172093875,"won":true,"cost":169.5\},"ts":[0-9]+,)"
                                                       R"(("t_since_start":[0-9]+,)?"name":"run_outcome"\})")))
        << purchase;
    std::smatch id;
    ASSERT_TRUE(std::regex_search(purchase, id, std::regex(R"("productid":"sword","amount":2.5,"currency":"EUR",)"
                                                           R"("transactionid":([0-9]+)[,}])")))
        << purchase;
    EXPECT_LT(std::stoull(id[1].str()), 1ull << 63);
    EXPECT_NE(purchase.find(R"("receipt":{"data":"data"})"), std::string::npos) << purchase;
    EXPECT_EQ(purchase.find("\"receipt\""), purchase.rfind("\"receipt\"")) << "only the purchase with a receipt has one";
}
} // namespace
} // namespace AnalyticsCustomEventsTests
