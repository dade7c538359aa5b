#pragma once
// The concrete analytics service: whether analytics runs for scripts (the analytics settings and
// the configuration's "analytics" section, which switch the "analytics" service), the gate of the
// configuration request, the heartbeat, which runs once it attaches, and the scripts' custom events
// and transactions under the section's limits (AnalyticsCustomEvents.cpp). Main thread, but for the
// section's listener, which reads on the routing thread into a copy taken at the apply.
#include "Modules/QuarnAnalytics/AnalyticsCoreStats.h"
#include "Modules/QuarnAnalytics/AnalyticsConnectConfig.h"

#include <map>
#include <string>

namespace QuarnEngine::Analytics
{
class QuarnAnalytics final : public AnalyticsCoreStats
{
public:
    static constexpr const char* kAnalyticsService = "analytics";

    QuarnAnalytics();
    ~QuarnAnalytics() override;

    void Initialize() override;
    void AttachConfig() override;
    void DetachConfig() override;

    // Made, the configuration's "analytics" section enabled, and the analytics settings' switch on.
    bool IsEnabled() const;
    void UpdateEnabledFlag() { SetServiceEnabled(kAnalyticsService, IsEnabled()); }
    // The entry points' results: AnalyticsSendResult below.
    int32_t CheckEnabled() const;
    int32_t Transaction(const core::string& productId, const core::string& currency, const core::string& receiptData,
                        const core::string& receiptSignature, bool usingIapService, double amount);
    int32_t SendCustomEventName(const core::string& name);
    int32_t SendCustomEvent(UserCustomEvent* event);
    int32_t CheckCustomEventLimits(UserCustomEvent& event);
    bool IsPlayerOptedOut() const { return m_Config.playerOptedOut; }
    const AnalyticsEventsSectionConfig& GetAnalyticsSection() const { return m_EventsConfig; }

    // Takes the section's routed copy with the connect section's.
    void OnConnectConfigApplied() override;

    static constexpr const char* kAnalyticsSection = "analytics";

private:
    static void OnAnalyticsSection(void* self, const core::string& sectionName, JSONRead& reader, bool fromServer,
                                   bool present);

    bool m_ConfigAttached = false;
    bool m_Ready = false;
    AnalyticsEventsSectionConfig m_EventsConfig;        // main thread
    AnalyticsEventsSectionConfig m_RoutedEventsConfig;  // under the router's lock
    std::map<std::string, AnalyticsEventLimits::Counter> m_CustomCounters;
    AnalyticsEventLimits::Counter m_DefaultCustomCounter;
};

// The entry points' results, as the script API numbers them.
enum class AnalyticsSendResult : int32_t
{
    Ok = 0,
    NotInitialized = 1,
    AnalyticsDisabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
};

// The module's service object as the front object; null before the module made it.
QuarnAnalytics* GetQuarnAnalytics();
} // namespace QuarnEngine::Analytics
