/*
 * Stamps start-up milestones, sends them as one event once the first scene is in, and reports the
 * timings of later scene loads. The hooks fill a shared table of times, and OnFirstSceneLoaded
 * adds the last one and sends it. Both events need active reporting and a service; otherwise the
 * data is dropped, not queued.
 */
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include "Modules/QuarnAnalytics/AnalyticsCoreStats.h"

namespace QuarnEngine::Analytics
{
namespace PerformanceStartupTimesCpp
{
constexpr uint32_t kEventVersion = 1;
constexpr int32_t kSplashBegin = 1;
constexpr int32_t kSplashFadingOut = 2;
constexpr int32_t kSplashDone = 3;

uint64_t MillisecondsToMicroseconds(float ms)
{
    // Negative and NaN times become 0, since neither can be cast to an unsigned type; 250 ms
    // becomes 250000.
    const double us = static_cast<double>(ms) * 1000.0;
    return us > 0.0 ? static_cast<uint64_t>(us) : 0;
}
} // namespace PerformanceStartupTimesCpp

void PerformanceReportingManager::RecordStartupTime(StartupMilestone milestone)
{
    // A repeated milestone keeps its latest time; one never reached stays 0 and is left out of the
    // event.
    m_StartupTimes[static_cast<size_t>(milestone)] = GetStartupTimestamp();
}

void PerformanceReportingManager::OnSplashScreenState(int32_t state)
{
    using namespace PerformanceStartupTimesCpp;
    if (state == kSplashBegin)
        RecordStartupTime(StartupMilestone::SplashBegin);
    else if (state == kSplashFadingOut)
        RecordStartupTime(StartupMilestone::SplashFadingOut);
    else if (state == kSplashDone)
        RecordStartupTime(StartupMilestone::SplashDone);
}

void PerformanceReportingManager::OnFirstSceneLoaded()
{
    if (m_StartupEventSent)
        return;
    // Set even if nothing can be sent, so later scenes neither send the event nor move SceneDone.
    m_StartupEventSent = true;
    RecordStartupTime(StartupMilestone::SceneDone);
    SendStartupTimes();
}

// Sent at most once a process: a session that starts after the first scene never sends it.
void PerformanceReportingManager::SendStartupTimes()
{
    if (!IsActive())
        return;
    AnalyticsCoreStats* service = GetService();
    if (service == nullptr)
        return;
    StartupTimeEvent event;
    event.m_Times = m_StartupTimes;
    service->SendEvent(event, kPrefix, PerformanceStartupTimesCpp::kEventVersion, 0, false);
}

void PerformanceReportingManager::OnSceneLoadTimes(int32_t sceneIndex, const char* sceneName, float backgroundMs,
                                                   float integrateMs, float timeSlicedMs, float totalMs)
{
    using PerformanceStartupTimesCpp::MillisecondsToMicroseconds;
    // The enabled flag stays false until a routed document has set it, so earlier loads go
    // unreported.
    if (!IsActive() || sceneIndex < 0 || !m_Reporting.m_SceneLoadTimeEnabled)
        return;
    AnalyticsCoreStats* service = GetService();
    if (service == nullptr)
        return;
    SceneLoadTimeEvent event;
    event.scene_name = sceneName != nullptr ? sceneName : "";
    event.scene_index = sceneIndex;
    event.background_time = MillisecondsToMicroseconds(backgroundMs);
    event.integrate_time = MillisecondsToMicroseconds(integrateMs);
    event.ts_integrate_time = MillisecondsToMicroseconds(timeSlicedMs);
    event.total_time = MillisecondsToMicroseconds(totalMs);
    service->SendEvent(event, kPrefix, PerformanceStartupTimesCpp::kEventVersion, 0, false);
}
} // namespace QuarnEngine::Analytics
