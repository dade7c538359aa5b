// The analytics service's own report of the application's life: the simple and version events, the
// heartbeat, the device description when it changed (with "appUpdate" after a version change and the
// XR description when XR devices are listed) and the dispatcher's statistics when it goes idle.
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"

#include "Modules/JSONSerialize/Public/JSONValue.h"

#include "Modules/QuarnAnalytics/AnalyticsBuildFacts.h"
#include "Modules/QuarnAnalytics/Dispatcher/StatsWriter.h"
#include "Modules/QuarnAnalytics/Public/Events/DeviceInfoEvent.h"
#include "Modules/QuarnAnalytics/Public/Events/LimitEvents.h"
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"
#include "PlatformDependent/PlatformServices/BundleInfo.h"
#include "Runtime/Utilities/BuildVersion.h"

#include <ctime>

namespace QuarnEngine::Analytics
{
namespace AnalyticsLifecycleEventsCpp
{
// "dispatcherStats" closes its container and is accepted while the service stops.
constexpr int32_t kStatsFlags = kEventFlagCloseContainer | kEventFlagAcceptWhileStopped;

// The statistics' object text as the parameters.
void SetParams(JSONWrite& params, const core::string& text)
{
    JSONDocument document;
    document.Parse(text.c_str(), text.size());
    JSONValue* node = params.GetCurrentNode();
    if (document.HasParseError() || !document.IsObject() || node == nullptr)
        return;
    JSONValue copy(document, params.GetAllocator());
    *node = copy;
}
} // namespace AnalyticsLifecycleEventsCpp

void BaseQuarnAnalytics::SendSimpleEvent(const char* name)
{
    BaseAnalyticsEvent event(name, kEventFlagCloseContainer);
    SendCoreEvent(event, kSendNow);
}

void BaseQuarnAnalytics::SendVersionEvent(const char* name, const core::string& engineVersion,
                                          const core::string& appVersion)
{
    BaseAnalyticsEventWithParam event(name, kEventFlagCloseContainer);
    if (!engineVersion.empty())
        event.GetParams().TransferString(engineVersion, "quarn_ver");
    if (!appVersion.empty())
        event.GetParams().TransferString(appVersion, "app_ver");
    SendCoreEvent(event, kSendNow);
}

void BaseQuarnAnalytics::SendAppRunningEvent()
{
    BaseAnalyticsEventWithParam appRunning("appRunning", 0);
    SendAppRunning(appRunning);
}

core::string BaseQuarnAnalytics::GetAppVersion() const
{
    return GetApplicationVersion(GetAnalyticsBuildFacts().bundleVersion.c_str());
}

int32_t BaseQuarnAnalytics::GetLocalTimeOffsetMilliseconds()
{
    const time_t now = time(nullptr);
    tm utc{};
    tm local{};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    utc.tm_isdst = local.tm_isdst;
    return static_cast<int32_t>(difftime(mktime(&utc), mktime(&local)) * 1000.0);
}

void BaseQuarnAnalytics::ReportDeviceInfo(bool installedBefore)
{
    const bool debugBuild = GetConnectProjectIdentity().debugBuild;
    DeviceInfoEvent event(GetAppVersion(), debugBuild);
    DeviceFacts& last = m_LastDeviceInfo;
    bool differs = last.osVersion != event.m_OsVersion || last.engineVersion != event.m_EngineVersion ||
                   last.rooted != event.m_Rooted || last.debugBuild != event.m_DebugBuild;
    if (TracksAppVersion())
        differs = differs || last.appVersion != event.m_AppVersion;
    last = DeviceFacts{event.m_OsVersion, event.m_AppVersion, event.m_EngineVersion, event.m_Rooted, event.m_DebugBuild};
    if (!differs || event.m_Hash == m_Values.app_info_hash)
        return;
    event.FillDetails();
    m_Values.app_info_hash = event.m_Hash;
    bool updateSent = false;
    if (installedBefore)
    {
        const core::string engineVersion =
            event.m_EngineVersion != m_Values.engine_ver ? event.m_EngineVersion : core::string();
        const core::string appVersion =
            event.m_AppVersion != m_Values.app_ver && TracksAppVersion() ? event.m_AppVersion : core::string();
        if (!engineVersion.empty() || !appVersion.empty())
        {
            SendVersionEvent("appUpdate", engineVersion, appVersion);
            updateSent = true;
        }
    }
    SendCoreEvent(event, kSendNow);
    if (updateSent || !installedBefore)
    {
        m_Values.engine_ver = event.m_EngineVersion;
        m_Values.app_ver = event.m_AppVersion;
    }
    if (!event.m_VRDevices.empty())
    {
        XRDeviceInfoEvent xrEvent;
        SendCoreEvent(xrEvent, kSendNow);
    }
}

bool BaseQuarnAnalytics::OnDispatcherIdle()
{
    BaseAnalyticsEventWithParam event("dispatcherStats", AnalyticsLifecycleEventsCpp::kStatsFlags);
    StatsWriter writer;
    m_DispatcherService.WriteStatistics(writer);
    AnalyticsLifecycleEventsCpp::SetParams(event.GetParams(), writer.Finish());
    return SendCoreEvent(event, kSendNow) == 1;
}
} // namespace QuarnEngine::Analytics
