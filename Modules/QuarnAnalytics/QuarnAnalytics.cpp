#include "Modules/QuarnAnalytics/QuarnAnalytics.h"

#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Runtime/Allocator/AllocationFunctions.h"

namespace QuarnEngine::Analytics
{
namespace QuarnAnalyticsCpp
{
AnalyticsCoreStats* s_Service = nullptr;
} // namespace QuarnAnalyticsCpp

QuarnAnalytics::QuarnAnalytics()
{
    m_Ready = true;
    UpdateEnabledFlag();
    SetIAnalytics(this);
}

QuarnAnalytics::~QuarnAnalytics()
{
    DetachConfig();
    if (GetIAnalytics() == this)
        SetIAnalytics(nullptr);
}

bool QuarnAnalytics::IsEnabled() const
{
    const QuarnAnalyticsSettings* settings = GetQuarnAnalyticsSettings();
    return m_Ready && m_AnalyticsSectionEnabled && settings != nullptr && settings->IsEnabled();
}

void QuarnAnalytics::Initialize()
{
    const QuarnAnalyticsSettings* settings = GetQuarnAnalyticsSettings();
    m_InitializeOnStartup = settings != nullptr && settings->m_InitializeOnStartup;
    UpdateEnabledFlag();
    AnalyticsCoreStats::Initialize();
}

void QuarnAnalytics::AttachConfig()
{
    AnalyticsCoreStats::AttachConfig();
    if (m_ConfigAttached)
        return;
    m_ConfigAttached = true;
    m_HeartbeatEnabled = true;
}

void QuarnAnalytics::DetachConfig()
{
    AnalyticsCoreStats::DetachConfig();
    m_ConfigAttached = false;
}

void CreateAnalyticsService()
{
    using QuarnAnalyticsCpp::s_Service;
    if (s_Service != nullptr)
        return;
    s_Service = QUARN_NEW(QuarnAnalytics, kMemDefault);
    s_Service->AttachConfig();
}

void DestroyAnalyticsService()
{
    using QuarnAnalyticsCpp::s_Service;
    if (s_Service == nullptr)
        return;
    s_Service->DetachConfig();
    QUARN_DELETE(s_Service, kMemDefault);
    s_Service = nullptr;
}

AnalyticsCoreStats* GetAnalyticsCoreStats()
{
    return QuarnAnalyticsCpp::s_Service;
}
} // namespace QuarnEngine::Analytics
