#pragma once
// Performance reporting through the analytics service ("perf" prefix): the frame-time continuous
// event and the memory collectors in the service's continuous-event manager, the frame statistics
// sent with each rendering-info event, the start-up milestones sent once and the scene-load times.
// Active from an analytics session's start to its stop while the settings and the configuration's
// "performance" section allow it. One instance, made and destroyed by the module. Main thread, but
// for the section listener (the routing thread, under the router's lock): what it sets is atomic.
#include "Modules/PerformanceReporting/FrameTimeStats.h"
#include "Modules/PerformanceReporting/PerformanceReportingEvents.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <utility>

class JSONRead;
class QuarnScene;

namespace QuarnEngine::Analytics
{
class AnalyticsCoreStats;
class RemoteConfigRouter;

struct PerformanceReportingState
{
    bool m_Started = false;
    std::atomic<bool> m_SceneLoadTimeEnabled{false};
    std::atomic<bool> m_RenderingInfoEnabled{false};
    RemoteConfigRouter* m_ConfigRouter = nullptr; // one reference while started
    std::atomic<bool> m_ConfigEnabled{true};
    FrameTimeStats m_FrameStats;
    int32_t m_LastTargetFrameRate = 0;
    double m_LastFrameTime = 0.0;
};

class PerformanceReportingManager
{
public:
    static constexpr const char* kPrefix = "perf";
    static constexpr const char* kServiceName = "performance";
    static constexpr const char* kConfigSection = "performance";
    static constexpr const char* kFrameTimeEvent = "perf.framDeltaTimeMS.v1";
    static constexpr const char* kFrameTimeCollector = "col_framDeltaTimeMS";
    static constexpr const char* kSceneLoadTimeEvent = "perf.sceneLoadingTime.v1";
    static constexpr const char* kRenderingInfoEvent = "perf.renderingInfo.v3";
    static constexpr float kFrameTimePeriodSeconds = 300.0f;
    // The analytics service reporting goes through; tests stand one in.
    using ServiceLookup = AnalyticsCoreStats* (*)();

    PerformanceReportingManager();
    ~PerformanceReportingManager();
    PerformanceReportingManager(const PerformanceReportingManager&) = delete;
    PerformanceReportingManager& operator=(const PerformanceReportingManager&) = delete;

    // Once: the start-up milestones' hooks, then the reporting hooks and the per-frame hook.
    void RegisterHooks();
    // Every hook out again, then Stop.
    void UnregisterHooks();

    void Start();
    void Stop();
    // The settings switch analytics or performance reporting on, and the configuration allows it.
    bool IsAllowed() const;
    bool IsActive() const { return m_Reporting.m_Started && IsAllowed(); }
    // "performance" is an enabled service of the analytics service while reporting is allowed.
    void UpdateServiceName();
    // State 1 starts, 0 stops; pauses and resumes change nothing.
    void OnAnalyticsSessionStateChanged(int32_t state);
    void OnPerformanceConfigChanged(const core::string& sectionName, JSONRead& reader, bool present);

    // Frames and rendering information (PerformanceRenderingInfo.cpp).
    void OnFrame();
    void CheckTargetFrameRate();
    void SendRenderingInfo(RenderingInfoEvent2& event);
    void OnSceneUnloaded(int32_t sceneHandle);
    void OnActiveSceneChanged(QuarnScene* previous, QuarnScene* next);
    void OnScenesMerged(QuarnScene* source, QuarnScene* destination);
    void OnSceneLoaded(int32_t sceneHandle, int32_t loadMode);

    // Start-up and scene loads (PerformanceStartupTimes.cpp).
    void RecordStartupTime(StartupMilestone milestone);
    void OnSplashScreenState(int32_t state);
    void OnFirstSceneLoaded();
    void SendStartupTimes();
    // The scene load operation's times are in milliseconds.
    void OnSceneLoadTimes(int32_t sceneIndex, const char* sceneName, float backgroundMs, float integrateMs,
                          float timeSlicedMs, float totalMs);

    void SetServiceLookup(ServiceLookup lookup) { m_ServiceLookup = lookup; }
    const PerformanceReportingState& GetState() const { return m_Reporting; }
    FrameTimeStats& GetFrameStats() { return m_Reporting.m_FrameStats; }
    const StartupTimes& GetStartupTimes() const { return m_StartupTimes; }
    bool IsStartupEventSent() const { return m_StartupEventSent; }
    bool AreHooksRegistered() const { return m_HooksRegistered; }

private:
    // (member name, scene name) of a scene hook's event.
    using SceneMember = std::pair<const char*, core::string>;
    // Written after "ctx_name", in order; nothing unless the configuration enables the event.
    void SendSceneEvent(const char* contextName, std::initializer_list<SceneMember> members);
    void RegisterStartupHooks(bool registering);
    void RegisterReportingHooks(bool registering);
    void ConfigureFrameTimeEvent(AnalyticsCoreStats& service);
    AnalyticsCoreStats* GetService() const { return m_ServiceLookup(); }

    bool m_HooksRegistered = false;
    bool m_StartupEventSent = false;
    PerformanceReportingState m_Reporting;
    StartupTimes m_StartupTimes{};
    ServiceLookup m_ServiceLookup;
};

// The instance, or null before the module's initialise and after its clean-up.
PerformanceReportingManager* GetPerformanceReportingManager();
void CreatePerformanceReporting();
void DestroyPerformanceReporting();
// Microseconds since engine start-up, truncated.
uint64_t GetStartupTimestamp();
} // namespace QuarnEngine::Analytics
