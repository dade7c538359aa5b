#pragma once
// The analytics service's middle class: which of the online services are switched on ("deviceStats"
// while the service's settings and configuration allow it, "analytics" for scripts' events, others
// as their modules add them), the session's previous identifier, the "appRunning" duration, the
// entry points of IAnalytics, and the service's hooks into the engine: the session-state callbacks
// and the update step. The single service object (a QuarnAnalytics) is made and destroyed by the
// analytics module. Main thread.
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"
#include "Modules/QuarnAnalytics/Public/IAnalytics.h"
#include "Modules/QuarnAnalytics/RemoteConfigSettings.h"
#include "PlatformDependent/PlatformServices/AdvertisingIdentifier.h"

#include <string>
#include <unordered_set>

namespace QuarnEngine::Analytics
{
class AnalyticsCoreStats : public BaseQuarnAnalytics, public IAdsIdListener, public IAnalytics
{
public:
    static constexpr const char* kDeviceStatsService = "deviceStats";

    AnalyticsCoreStats();
    ~AnalyticsCoreStats() override;

    bool TracksAppVersion() const override { return true; }
    // Nothing goes out (0) unless a service is on and the configuration allows the service.
    int32_t SendCoreEvent(BaseAnalyticsEvent& event, int32_t sendFlags) override;
    uint64_t GetPreviousSessionId() const override;
    void SelectServiceType() override;
    bool IsAnyServiceEnabled() const override { return !m_EnabledServices.empty(); }
    void Initialize() override;
    void Start() override;
    void SendAppRunning(BaseAnalyticsEventWithParam& event) override;
    // Follows "limit_user_tracking": the header's "deviceid" and the producer's copy of it.
    void OnConnectConfigApplied() override;
    // Once: the session-state callbacks and the update step.
    void AttachConfig() override;
    void DetachConfig() override;

    void SendApiUsage(const core::string& apiName) override;
    int32_t SendEventWithParams(const core::string& name, JSONWrite& params, uint32_t version,
                                const core::string& prefix) override;
    int32_t SendEventWithParamsDefault(const core::string& name, JSONWrite& params) override;
    bool RegisterEvent(const core::string& name, uint32_t maxPerHour, uint32_t maxItems, const core::string& nameSpace,
                       uint32_t version, const core::string& prefix, const core::string& text) override;
    // Asks the platform's provider for the advertising identifier: not with limited tracking, only
    // with the ads settings enabled, in an interactive session and a new session.
    void RequestAdsId();
    // The short "deviceInfo" with the identifier; nothing for an error or an empty identifier.
    void OnAdsIdReceived(const core::string& adsId, bool trackingEnabled, const core::string& error) override;

    void SetServiceEnabled(const char* name, bool on);
    bool IsServiceEnabled(const char* name) const { return m_EnabledServices.count(name) != 0; }
    int32_t GetEnabledServiceCount() const { return m_EnabledServiceCount; }
    // The "prefs" section for the script class RemoteSettings.
    RemoteConfigSettings& GetRemoteSettings() { return m_RemoteSettings; }

private:
    struct NameHash
    {
        size_t operator()(const std::string& name) const;
    };

    static void OnSessionStateNotice(void* self, int32_t state, uint64_t sessionId, uint64_t elapsedMs,
                                     uint64_t sessionCount, int32_t reason);
    bool AllowsCoreEvents() const { return IsAnyServiceEnabled() && m_Config.enabled; }
    void UpdateDeviceStats();

    bool m_Attached = false;
    bool m_LimitUserTracking = false;
    int32_t m_EnabledServiceCount = 0;
    std::unordered_set<std::string, NameHash> m_EnabledServices;
    RemoteConfigSettings m_RemoteSettings{"prefs", &RemoteConfigSettings::CallScriptUpdated, 0};
};

// The single service; made by the module's initialise, after the session service.
void CreateAnalyticsService();
void DestroyAnalyticsService();
AnalyticsCoreStats* GetAnalyticsCoreStats();
} // namespace QuarnEngine::Analytics
