/*
 * Builds the core statistics service on the shared analytics base. It lets core events through
 * only while AllowsCoreEvents holds, counts the enabled services by name and keeps the header's
 * device identifier in step with the user-tracking switch. AttachConfig connects it to session
 * notices, remote settings and the player loop, and DetachConfig undoes this; m_Attached makes a
 * repeated call of either do nothing. A separate pointer publishes an IAnalytics to the rest of
 * the program.
 */
#include "Modules/QuarnAnalytics/AnalyticsCoreStats.h"

#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/Public/Events/DeviceInfoEvent.h"
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Core/Containers/hash_functions.h"

namespace QuarnEngine::Analytics
{
namespace AnalyticsCoreStatsCpp
{
// Not owned: the pointer is only stored, so its publisher must set null before the object goes
// away.
IAnalytics* s_Published = nullptr;

void UpdateStep()
{
    // The step carries no context, so it looks the service up at each call and does nothing when
    // there is none.
    if (AnalyticsCoreStats* service = GetAnalyticsCoreStats())
        service->Update();
}
} // namespace AnalyticsCoreStatsCpp

size_t AnalyticsCoreStats::NameHash::operator()(const std::string& name) const
{
    return core::HashBytes(name.data(), name.size());
}

AnalyticsCoreStats::AnalyticsCoreStats()
{
    UpdateDeviceStats();
}

AnalyticsCoreStats::~AnalyticsCoreStats()
{
    // Detached first, so no session notice or loop step reaches a service that is shutting down.
    DetachConfig();
    Shutdown();
}

void AnalyticsCoreStats::UpdateDeviceStats()
{
    SetServiceEnabled(kDeviceStatsService, m_Config.enabled && IsConnectEnabled());
}

void AnalyticsCoreStats::SetServiceEnabled(const char* name, bool on)
{
    if (on)
    {
        // insert reports true only for a new name, so enabling a service twice counts it once. In
        // the same way, erase returns 0 for a name that is not enabled, which keeps the count
        // equal to the set's size.
        if (m_EnabledServices.insert(name).second)
            ++m_EnabledServiceCount;
    }
    else if (m_EnabledServices.erase(name) != 0 && m_EnabledServiceCount > 0)
    {
        --m_EnabledServiceCount;
    }
}

int32_t AnalyticsCoreStats::SendCoreEvent(BaseAnalyticsEvent& event, int32_t sendFlags)
{
    // A refused event returns 0 and never reaches the base.
    if (!AllowsCoreEvents())
        return 0;
    return BaseQuarnAnalytics::SendCoreEvent(event, sendFlags);
}

uint64_t AnalyticsCoreStats::GetPreviousSessionId() const
{
    const AnalyticsSessionService* session = GetSessionService();
    return session != nullptr ? session->GetPreviousSessionId() : 0;
}

void AnalyticsCoreStats::SelectServiceType()
{
    GetDispatcherService().SetServiceType(DispatcherService::ServiceType::Analytics);
}

void AnalyticsCoreStats::Initialize()
{
    // Evaluated again, since the connect state may have changed after the constructor ran.
    UpdateDeviceStats();
    // This platform layer has no per-vendor device identifier to offer.
    m_CommonHeader.deviceId = m_LimitUserTracking ? "unknown" : "";
    const ConnectProjectIdentity& identity = GetConnectProjectIdentity();
    m_CommonHeader.buildGuid = identity.hasBuildSettings ? ConnectGuidText(identity.buildGUID) : core::string();
    // Comes last, so the base finds the device identifier and build GUID already in the common
    // header.
    BaseQuarnAnalytics::Initialize();
}

void AnalyticsCoreStats::OnConnectConfigApplied()
{
    const bool limited = m_Config.limitUserTracking;
    // ApplyConfig calls this for each applied configuration; the header needs a rewrite only when
    // the switch changes.
    if (m_LimitUserTracking == limited)
        return;
    // Stored before the test below, so an Initialize that comes later still picks the right device
    // identifier.
    m_LimitUserTracking = limited;
    if (!GetDispatcherService().IsInitialized())
        return;
    // This platform layer has no per-vendor device identifier to offer.
    m_CommonHeader.deviceId = limited ? "unknown" : "";
    // The dispatcher was given the header as text, so a changed member reaches it only by sending
    // the text again.
    GetDispatcherService().SetSessionHeader(m_CommonHeader.ToJson());
}

void AnalyticsCoreStats::OnAdsIdReceived(const core::string& adsId, bool trackingEnabled, const core::string& error)
{
    if (!error.empty() || adsId.empty())
        return;
    DeviceInfoEvent event(DeviceInfoEvent::AdvertisingForm(), adsId, trackingEnabled);
    SendCoreEvent(event, 0);
}

void AnalyticsCoreStats::RequestAdsId()
{
    if (m_LimitUserTracking)
        return;
    // The identifier is requested only with ads enabled, in an interactive session and when that
    // session is new.
    const QuarnAdsSettings* ads = GetQuarnAdsSettings();
    if (ads == nullptr || !ads->IsEnabled() || !IsInteractiveSession() || !m_NewSession)
        return;
    RequestAdvertisingIdentifier(this);
}

void AnalyticsCoreStats::Start()
{
    // Requested before the base starts, so m_NewSession is tested as it stood until then.
    RequestAdsId();
    BaseQuarnAnalytics::Start();
}

void AnalyticsCoreStats::SendAppRunning(BaseAnalyticsEventWithParam& event)
{
    const AnalyticsSessionService* session = GetSessionService();
    // Whole seconds, rounded down: 2999 ms gives 2. Without a session service the duration is 0.
    const uint64_t duration = session != nullptr ? session->GetElapsedMilliseconds() / 1000 : 0;
    event.GetParams().TransferUInt64(duration, "duration");
    BaseQuarnAnalytics::SendAppRunning(event);
}

void AnalyticsCoreStats::OnSessionStateNotice(void* self, int32_t state, uint64_t sessionId, uint64_t elapsedMs,
                                              uint64_t sessionCount, int32_t reason)
{
    // The registration passed this object as self, so the plain callback can return to the member
    // function.
    static_cast<AnalyticsCoreStats*>(self)->OnSessionStateChanged(state, sessionId, elapsedMs, sessionCount, reason);
}

void AnalyticsCoreStats::AttachConfig()
{
    if (m_Attached)
        return;
    m_Attached = true;
    GetAnalyticsSessionStateCallbacks().Register(&OnSessionStateNotice, this);
    m_RemoteSettings.Attach(&GetConfigRouter());
    // The table has one slot for this step, so a second attached service would take it over.
    GetPlayerLoopStepTable().callbacks[kEarlyUpdateAnalyticsCoreStatsUpdate] = &AnalyticsCoreStatsCpp::UpdateStep;
}

void AnalyticsCoreStats::DetachConfig()
{
    if (!m_Attached)
        return;
    m_Attached = false;
    GetPlayerLoopStepTable().callbacks[kEarlyUpdateAnalyticsCoreStatsUpdate] = nullptr;
    // Takes the same function and object pair that AttachConfig registered.
    GetAnalyticsSessionStateCallbacks().Unregister(&OnSessionStateNotice, this);
    m_RemoteSettings.Detach();
}

void AnalyticsCoreStats::SendApiUsage(const core::string& apiName)
{
    JSONWrite params;
    params.TransferString(apiName, "api_name");
    SendEventWithParamsDefault("apiUsage", params);
}

int32_t AnalyticsCoreStats::SendEventWithParams(const core::string& name, JSONWrite& params, uint32_t version,
                                                const core::string& prefix)
{
    // Tested here because SendEvent is called directly, past the check in SendCoreEvent.
    if (!AllowsCoreEvents())
        return 0;
    BaseAnalyticsEventWithParam event(params);
    event.m_Name = name;
    return SendEvent(event, prefix, version, 0, false);
}

int32_t AnalyticsCoreStats::SendEventWithParamsDefault(const core::string& name, JSONWrite& params)
{
    return SendEventWithParams(name, params, 1, core::string());
}

bool AnalyticsCoreStats::RegisterEvent(const core::string& name, uint32_t maxPerHour, uint32_t maxItems,
                                       const core::string& nameSpace, uint32_t version, const core::string& prefix,
                                       const core::string& text)
{
    if (!AllowsCoreEvents())
        return false;
    // The limits are registered under the full formatted name, so prefix and version are part of
    // what identifies an event.
    const core::string& usedPrefix = prefix.empty() ? m_EventPrefix : prefix;
    const std::string fullName =
        AnalyticsEventLimits::FormatEventName(std::string(name.c_str()), version, std::string(usedPrefix.c_str()));
    // Any result other than Accepted reads as false; the caller does not learn which one it was.
    return GetEventLimits().RegisterEventLimits(fullName, maxPerHour, maxItems, std::string(nameSpace.c_str()),
                                                std::string(text.c_str())) == AnalyticsLimitResult::Accepted;
}
} // namespace QuarnEngine::Analytics

void SetIAnalytics(IAnalytics* analytics)
{
    QuarnEngine::Analytics::AnalyticsCoreStatsCpp::s_Published = analytics;
}

IAnalytics* GetIAnalytics()
{
    return QuarnEngine::Analytics::AnalyticsCoreStatsCpp::s_Published;
}
