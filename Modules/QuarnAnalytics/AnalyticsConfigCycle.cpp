// The analytics service's configuration cycle. This is its least form until the remote
// configuration (the stored copy, the request with the common header, the download and the section
// router) takes its place in this file: a cycle applies the configuration defaults, after the next
// update step as the main-thread job that applies a downloaded one would run. The request is built,
// and so the cycle completes, only when the analytics settings ask for initialisation at start-up
// or a request body exists already.
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"

namespace QuarnEngine::Analytics
{
void BaseQuarnAnalytics::RefreshConfig()
{
    SetState(AnalyticsServiceState::Configuring);
    m_ConfigApplied = false;
    m_ConfigRequestBuilt = false;
    if (m_InitializeOnStartup || !m_ConfigRequestBody.empty())
    {
        m_ConfigRequestBuilt = true;
        m_ConfigApplyPending = true;
    }
}

void BaseQuarnAnalytics::ApplyConfig()
{
    m_ConfigApplyPending = false;
    m_EnabledByConfig = m_Config.enabled;
    if (m_Config.protocolVersion >= 0)
        m_CoreEventVersion = static_cast<uint32_t>(m_Config.protocolVersion);
    m_Heartbeat.SetIntervals(m_Config.appRunningTimeouts);
    m_ConfigApplied = true;
    // A disabled service keeps nothing for later.
    if (!m_EnabledByConfig)
        DiscardPendingEvents();
    if (GetState() == AnalyticsServiceState::Configuring)
        RequestState(AnalyticsServiceState::Running);
}

void BaseQuarnAnalytics::OnConfigDownloaded(const core::string&, const core::string&, bool, int32_t responseCode)
{
    m_HasConfigResponse = responseCode != 0;
    m_ConfigResponseCode = responseCode;
}

void BaseQuarnAnalytics::OnFileRead(const core::string&, const core::string&, bool) {}
} // namespace QuarnEngine::Analytics
