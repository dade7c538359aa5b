// The analytics service's configuration cycle: the stored copy of the last document is read on the
// cloud worker and routed, the request carrying the common header is built on the main thread and
// sent from the cloud worker, its answer replaces the stored copy, which is read and routed again,
// and the main thread applies the result. Also the persisted values and the upload settings the
// cycle's result feeds.
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace QuarnEngine::Analytics
{
namespace AnalyticsConfigCycleCpp
{
// Used both for the download and for the read in ReadStoredConfig; the two must stay the same for
// an answer to be read back.
constexpr const char* kConfigFile = "config";
constexpr const char* kValuesFile = "values";
constexpr const char* kValuesPreference = "quarn.analytics_values";
} // namespace AnalyticsConfigCycleCpp

void BaseQuarnAnalytics::OnConnectSection(void* self, const core::string& sectionName, JSONRead& reader, bool,
                                          bool present)
{
    // An absent section leaves m_RoutedConfig as it was.
    if (present)
        static_cast<BaseQuarnAnalytics*>(self)->OnConnectConfigChanged(sectionName, reader);
}

void BaseQuarnAnalytics::OnConnectConfigChanged(const core::string& sectionName, JSONRead& reader)
{
    // Only the routed record changes here. The rest of the service keeps working with m_Config
    // until ApplyConfig copies this one over it.
    ReadConnectSection(m_RoutedConfig, reader, sectionName.c_str());
}

void BaseQuarnAnalytics::RefreshConfig()
{
    // Taken before SetState overwrites it, because the test below needs to know whether the
    // service was paused.
    const AnalyticsServiceState old = GetState();
    SetState(AnalyticsServiceState::Configuring);
    // A paused service whose cycle never finished still has that cycle under way.
    if (old == AnalyticsServiceState::Paused && !m_ConfigApplied)
        return;
    // With these flags cleared, the next OnFileRead counts as the cycle's first read and builds a
    // request instead of applying.
    m_ConfigApplied = false;
    m_ConfigRequestBuilt = false;
    m_HasConfigResponse = false;
    m_ConfigResponseCode = -1;
    m_ConfigRouter->ClearDocumentHash();
    ReadStoredConfig();
}

void BaseQuarnAnalytics::ReadStoredConfig()
{
    m_DispatcherService.ReadFileAsync(AnalyticsConfigCycleCpp::kConfigFile);
}

// Runs twice in a full cycle. The first read finds m_ConfigRequestBuilt false, sets it and
// schedules the request. The read after the download finds it true and m_ConfigApplied still
// false, so it schedules the apply job. Once the configuration is applied, a further read
// schedules neither.
void BaseQuarnAnalytics::OnFileRead(const core::string&, const core::string& contents, bool ok)
{
    using namespace AnalyticsConfigCycleCpp;
    if (GetState() == AnalyticsServiceState::Stopped)
        return;
    // A failed read is passed on through ok instead of ending the cycle, so the request still goes
    // out when there is no stored copy.
    m_ConfigRouter->ProcessDocument(contents, m_HasConfigResponse, ok, m_ConfigResponseCode);
    // The exchange lets one read load the values. Loading again on the second read could overwrite
    // the ETag that OnConfigDownloaded has just put into m_Values.
    if (!m_ValuesLoaded.exchange(true))
        LoadValues();
    if (!m_ConfigRequestBuilt.exchange(true))
        m_MainThreadJobs.Schedule(&BuildConfigRequestJob);
    else if (!m_ConfigApplied)
        m_MainThreadJobs.Schedule(&ApplyConfigJob);
}

void BaseQuarnAnalytics::BuildConfigRequestJob(BaseQuarnAnalytics& service)
{
    // Without initialisation at start-up a cycle sends only a body an earlier cycle built.
    if (service.m_InitializeOnStartup || !service.m_ConfigRequestBody.empty())
        service.BuildConfigRequest();
}

void BaseQuarnAnalytics::ApplyConfigJob(BaseQuarnAnalytics& service)
{
    service.ApplyConfig();
}

void BaseQuarnAnalytics::SendConfigRequestJob(void* self)
{
    static_cast<BaseQuarnAnalytics*>(self)->SendConfigRequest();
}

void BaseQuarnAnalytics::WriteConfigRequestCommon(core::string& text) const
{
    JSONWrite writer;
    writer.BeginNode(m_DispatcherConfig.commonKey.c_str());
    m_CommonHeader.Write(writer);
    // In microseconds: 2.5 seconds after start-up gives 2500000. A zero is left out.
    const uint64_t sinceStart = static_cast<uint64_t>(GetTimeSinceStartup() * 1000000.0);
    if (sinceStart != 0)
        writer.TransferUInt64(sinceStart, "t_since_start");
    writer.EndNode();
    writer.OutputToString(text, false);
}

void BaseQuarnAnalytics::BuildConfigRequest()
{
    // Raised before the text is built, so a change that a listener makes to the common header
    // still reaches this request.
    m_ConfigRouter->RaiseBeforeRequest();
    core::string text;
    WriteConfigRequestCommon(text);
    if (!text.empty())
        text += "\n";
    // Kept in a member because the job runs later on the worker, when the local text is gone.
    // BuildConfigRequestJob also looks at it to see whether an earlier cycle built a body.
    m_ConfigRequestBody = text;
    m_DispatcherService.GetScheduler().ScheduleJob(&SendConfigRequestJob, this);
}

void BaseQuarnAnalytics::SendConfigRequest()
{
    // An address from the applied configuration takes precedence over the service's own.
    const core::string& url = !m_Config.configEndPoint.empty() ? m_Config.configEndPoint : m_ConfigUrl;
    // Forgets the previous answer, so its code is not taken for this request's.
    m_HasConfigResponse = false;
    m_ConfigResponseCode = -1;
    const RequestHeaderList headers{{"Accept", "*/*"}, {"Content-Type", "application/json"}};
    m_DispatcherService.RequestConfig(AnalyticsConfigCycleCpp::kConfigFile, url, headers, m_ConfigRequestBody);
}

void BaseQuarnAnalytics::OnConfigDownloaded(const core::string&, const core::string& eTag, bool, int32_t responseCode)
{
    if (GetState() == AnalyticsServiceState::Stopped)
        return;
    // An answer without an ETag keeps the one already held.
    if (!eTag.empty())
        m_Values.config_etag = eTag;
    // Code 0 counts as no response, yet the stored copy is read again either way, so a failed
    // request still leads to ApplyConfig with whatever was routed before.
    m_HasConfigResponse = responseCode != 0;
    m_ConfigResponseCode = responseCode;
    ReadStoredConfig();
}

void BaseQuarnAnalytics::ApplyConfig()
{
    {
        // The worker fills m_RoutedConfig under this mutex. Copying the whole record lets the main
        // thread go on without the lock and never see a half-read one.
        std::lock_guard<std::recursive_mutex> lock(m_ConfigRouter->GetMutex());
        m_Config = m_RoutedConfig;
    }
    // Must follow the copy: AnalyticsCoreStats compares the new m_Config with the switch it
    // remembers.
    OnConnectConfigApplied();
    m_ContinuousEvents.ApplyEventConfigs(m_Config.limits);
    m_EnabledByConfig = m_Config.enabled;
    // A disabled service keeps nothing for later.
    if (!m_EnabledByConfig)
        DiscardPendingEvents();
    // A negative version keeps the current one; cast to unsigned, -1 would become 4294967295.
    if (m_Config.protocolVersion >= 0)
        m_CoreEventVersion = static_cast<uint32_t>(m_Config.protocolVersion);
    m_Heartbeat.SetIntervals(m_Config.appRunningTimeouts);
    // Set whatever the state is. A service paused during the cycle stays paused below, and
    // RefreshConfig can then start a new cycle for it.
    m_ConfigApplied = true;
    if (GetState() == AnalyticsServiceState::Configuring)
        RequestState(AnalyticsServiceState::Running);
}

void BaseQuarnAnalytics::SaveValues()
{
    const core::string text = m_Values.ToJson();
    // LoadValues chooses its store by the same flag, so the flag must not change between saving
    // and loading.
    if (m_ValuesInFile)
        m_DispatcherService.WriteFile(AnalyticsConfigCycleCpp::kValuesFile, text);
    else
        PlayerPrefs::SetString(AnalyticsConfigCycleCpp::kValuesPreference, text.c_str());
}

void BaseQuarnAnalytics::LoadValues()
{
    core::string text;
    if (m_ValuesInFile)
    {
        // When the file cannot be read, m_Values keeps what it holds.
        if (m_DispatcherService.ReadFile(AnalyticsConfigCycleCpp::kValuesFile, text))
            m_Values.FromJson(text);
        return;
    }
    text = PlayerPrefs::GetString(AnalyticsConfigCycleCpp::kValuesPreference, "");
    if (!text.empty())
        m_Values.FromJson(text);
}

void BaseQuarnAnalytics::StartProducer()
{
    // Serialised once, so the dispatcher's session header and the producer start with the same
    // text.
    const core::string header = m_CommonHeader.ToJson();
    m_DispatcherService.SetSessionHeader(header);
    const AnalyticsGroupingConfig& grouping = m_Config.session.grouping;
    m_DispatcherService.StartProducer(header, static_cast<int32_t>(grouping.maxNumInQueue), grouping.maxTimeoutSeconds);
}

void BaseQuarnAnalytics::FillDispatcherConfig()
{
    const AnalyticsGroupingConfig& grouping = m_Config.session.grouping;
    // Format 2 goes with a non-zero service event version. Both addresses are filled in whichever
    // format is chosen.
    m_DispatcherConfig.format = m_ServiceEventVersion != 0 ? 2 : 1;
    m_DispatcherConfig.urlFormat1 = !m_Config.eventsEndPoint.empty() ? m_Config.eventsEndPoint : m_EventUrlFormat1;
    m_DispatcherConfig.url = !m_Config.eventsNewEndPoint.empty() ? m_Config.eventsNewEndPoint : m_EventUrl;
    m_DispatcherConfig.maxEventsPerRequest = grouping.maxNumInGroup;
    m_DispatcherConfig.maxKilobytesPerRequest = grouping.maxKilobytesInGroup;
    m_DispatcherConfig.retryIntervals = m_Config.session.dispatchRetrySeconds;
    m_DispatcherConfig.containerExpirySeconds = grouping.archivedSessionExpirySeconds;
    m_DispatcherConfig.maxContinuousRequests = grouping.maxContinuousRequests;
    m_DispatcherConfig.continuousPauseSeconds = grouping.maxContinuousRequestTimeoutSeconds;
}

void BaseQuarnAnalytics::StartDispatcher()
{
    RequestHeaderList headers;
    if (GetConnectProjectIdentity().debugBuild)
        headers.push_back({"debug_device", "true"});
    // Has to come before the start, so that the dispatcher gets the addresses and limits of the
    // current m_Config.
    FillDispatcherConfig();
    m_DispatcherService.StartDispatcher(m_DispatcherConfig, headers);
}
} // namespace QuarnEngine::Analytics
