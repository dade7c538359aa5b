#pragma once
// A running analytics service for the tests of the script API and of its callers: connect settings
// in test mode in their manager slot, a private application folder, the session service and the
// module's service object, started with the configuration document a loopback server answers, which
// also takes the uploads. The custom events and transactions the service hands to its dispatcher are
// read back as lines. Main thread.
#include "Modules/JSONSerialize/Public/JSONValue.h"

#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
#include "Modules/QuarnAnalytics/Tests/AnalyticsCycleDriver.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "Tests/Support/LoopbackServer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class AnalyticsServiceHarness
{
public:
    explicit AnalyticsServiceHarness(const std::string& document = "{}", bool analyticsEnabled = true)
    {
        using namespace QuarnEngine::Analytics;
        if (GetBackgroundJobQueue() == nullptr)
        {
            CreateBackgroundJobQueue();
            m_OwnsQueue = true;
        }
        // The configuration request and the uploads run on the web request's workers.
        if (!QuarnWebRequestManager::Get().IsInitialised())
        {
            QuarnWebRequestManager::Get().Initialise();
            m_OwnsWebRequests = true;
        }
        m_Server = std::make_unique<LoopbackServer>(
            std::vector<LoopbackRoute>{{"/config", 200, {}, document}, {"/events", 200, {}, ""}});
        m_Settings = Object::Produce<QuarnConnectSettings>();
        m_Settings->m_Enabled = true;
        m_Settings->m_TestMode = true;
        m_Settings->m_ConfigUrl = m_Server->Url("/config").c_str();
        m_Settings->m_EventUrl = m_Server->Url("/events").c_str();
        m_Settings->m_QuarnAnalyticsSettings.ForceEnabled(analyticsEnabled);
        SetManagerInContext(kQuarnConnectSettingsSlot, m_Settings);
        CreateSessionService();
        CreateAnalyticsService();
        QuarnAnalytics& service = *GetQuarnAnalytics();
        service.GetDispatcherService().RecordQueuedEvents(true);
        AnalyticsCycleDriver driver(service);
        GetSessionService()->SetState(::AnalyticsSessionState::Started, AnalyticsSessionReason::FirstSceneLoaded);
        m_Started = driver.Complete() && driver.LastResponseCode() == 200;
        service.GetDispatcherService().SetListener(&service);
    }
    ~AnalyticsServiceHarness()
    {
        using namespace QuarnEngine::Analytics;
        if (QuarnAnalytics* service = GetQuarnAnalytics())
        {
            WaitForCloudWorker(service->GetDispatcherService().GetScheduler());
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        }
        DestroyAnalyticsService();
        DestroySessionService();
        SetManagerInContext(kQuarnConnectSettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
        m_Server.reset();
        if (m_OwnsWebRequests)
            QuarnWebRequestManager::Get().Shutdown();
        if (m_OwnsQueue)
            DestroyBackgroundJobQueue();
    }
    AnalyticsServiceHarness(const AnalyticsServiceHarness&) = delete;
    AnalyticsServiceHarness& operator=(const AnalyticsServiceHarness&) = delete;

    // The service ran its configuration cycle to the end with the server's document.
    bool Started() const { return m_Started; }
    QuarnConnectSettings& Settings() { return *m_Settings; }

    // The lines since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines = Lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_Taken, lines.size())));
        m_Taken += lines.size();
        return lines;
    }

    // "custom <name> key=value ..." of each custom event (its parameters in order) and "transaction
    // key=value ..." of each transaction (without its times and random identifier); texts in single
    // quotes, other values as their JSON.
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        QuarnEngine::Analytics::QuarnAnalytics* service = QuarnEngine::Analytics::GetQuarnAnalytics();
        if (service == nullptr)
            return lines;
        for (const auto& event : service->GetDispatcherService().GetQueuedEvents())
        {
            const std::string name = event.name.c_str();
            if (name != "analytics.custom.v1" && name != "analytics.transaction.v1")
                continue;
            JSONDocument document;
            document.Parse(event.json.c_str(), event.json.size());
            if (document.HasParseError() || !document.IsObject() || !document.HasMember("msg"))
                continue;
            const JSONValue& message = document["msg"];
            std::string line = name == "analytics.custom.v1" ? "custom " + Text(message, "name") : "transaction";
            const JSONValue& values = name == "analytics.custom.v1" && message.HasMember("custom_params")
                                          ? message["custom_params"]
                                          : message;
            for (auto member = values.MemberBegin(); member != values.MemberEnd(); ++member)
            {
                const std::string key = member->name.GetString();
                if (key == "ts" || key == "t_since_start" || key == "transactionid" || key == "custom_params" ||
                    (&values == &message && key == "name" && name == "analytics.custom.v1"))
                    continue;
                line += " " + key + "=" + Value(member->value);
            }
            lines.push_back(line);
        }
        return lines;
    }

private:
    static std::string Text(const JSONValue& object, const char* key)
    {
        return object.HasMember(key) && object[key].IsString() ? object[key].GetString() : "";
    }
    static std::string Value(const JSONValue& value)
    {
        if (value.IsString())
            return "'" + std::string(value.GetString(), value.GetStringLength()) + "'";
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        return buffer.GetString();
    }

    FoundationTestFolder m_Folder;
    std::unique_ptr<LoopbackServer> m_Server;
    QuarnConnectSettings* m_Settings = nullptr;
    size_t m_Taken = 0;
    bool m_OwnsQueue = false;
    bool m_OwnsWebRequests = false;
    bool m_Started = false;
};
