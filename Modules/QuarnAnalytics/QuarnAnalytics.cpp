/*
 * Owns the single analytics service and works out whether it is enabled. Configuration reaches it
 * in two steps: the section listener fills a routed copy while the router routes a document, and
 * the later apply copies that under the router's lock and recomputes the flag. Creating the
 * service attaches it to the router, and destroying it detaches it before the delete.
 */
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"

#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Runtime/Allocator/AllocationFunctions.h"

namespace QuarnEngine::Analytics
{
namespace QuarnAnalyticsCpp
{
QuarnAnalytics* s_Service = nullptr;
} // namespace QuarnAnalyticsCpp

QuarnAnalytics::QuarnAnalytics()
{
    // Set before UpdateEnabledFlag, because IsEnabled answers false until it is.
    m_Ready = true;
    UpdateEnabledFlag();
    SetIAnalytics(this);
}

QuarnAnalytics::~QuarnAnalytics()
{
    DetachConfig();
    // Withdraws only its own pointer, so another published object stays in place.
    if (GetIAnalytics() == this)
        SetIAnalytics(nullptr);
}

bool QuarnAnalytics::IsEnabled() const
{
    const QuarnAnalyticsSettings* settings = GetQuarnAnalyticsSettings();
    return m_Ready && m_EventsConfig.enabled && settings != nullptr && settings->IsEnabled();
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
    RemoteConfigRouter& router = GetConfigRouter();
    // This object's own reference, given back at the end of DetachConfig.
    router.Retain();
    m_HeartbeatEnabled = true;
    std::lock_guard<std::recursive_mutex> lock(router.GetMutex());
    router.GetListeners(kAnalyticsSection).Register(&OnAnalyticsSection, this);
}

void QuarnAnalytics::DetachConfig()
{
    AnalyticsCoreStats::DetachConfig();
    if (!m_ConfigAttached)
        return;
    m_ConfigAttached = false;
    RemoteConfigRouter& router = GetConfigRouter();
    {
        // The block ends the lock before Release, which may delete the router and this mutex with
        // it.
        std::lock_guard<std::recursive_mutex> lock(router.GetMutex());
        router.GetListeners(kAnalyticsSection).Unregister(&OnAnalyticsSection, this);
    }
    router.Release();
}

void QuarnAnalytics::OnAnalyticsSection(void* self, const core::string& sectionName, JSONRead& reader, bool,
                                        bool present)
{
    // A document without the section leaves the routed copy as the last one that had it set it.
    if (present)
        ReadEventsSection(static_cast<QuarnAnalytics*>(self)->m_RoutedEventsConfig, reader, sectionName.c_str());
}

void QuarnAnalytics::OnConnectConfigApplied()
{
    AnalyticsCoreStats::OnConnectConfigApplied();
    {
        // The routing thread may be writing the routed copy, so it is copied under the lock; the
        // flag then needs only the main-thread copy.
        std::lock_guard<std::recursive_mutex> lock(GetConfigRouter().GetMutex());
        m_EventsConfig = m_RoutedEventsConfig;
    }
    UpdateEnabledFlag();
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

QuarnAnalytics* GetQuarnAnalytics()
{
    return QuarnAnalyticsCpp::s_Service;
}
} // namespace QuarnEngine::Analytics
