#pragma once
// The concrete analytics service: whether analytics runs for scripts (the analytics settings and
// the configuration's "analytics" section, which switch the "analytics" service), the gate of the
// configuration request, and the heartbeat, which runs once it attaches. Main thread.
#include "Modules/QuarnAnalytics/AnalyticsCoreStats.h"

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

private:
    bool m_ConfigAttached = false;
    bool m_Ready = false;
    bool m_AnalyticsSectionEnabled = true; // the "analytics" section's "enabled"
};
} // namespace QuarnEngine::Analytics
