#pragma once
// The engine's analytics service, one object a process (a QuarnAnalytics, AnalyticsCoreStats.h):
// its state machine driven by the session's notifications, its configuration cycle (the stored copy,
// the request with the common header, the download, the section router), the persisted values, the
// life-cycle events and the event path with its per-event limits, which writes each event's JSON
// text once and hands it to the dispatcher service, or keeps it until the service runs. Main thread,
// but for the pending list, which has its own lock, and the cycle's file reads and download answers,
// which arrive on the cloud worker and the web request's thread.
#include "Modules/QuarnAnalytics/AnalyticsCommonHeader.h"
#include "Modules/QuarnAnalytics/AnalyticsConnectConfig.h"
#include "Modules/QuarnAnalytics/AnalyticsEventLimits.h"
#include "Modules/QuarnAnalytics/AnalyticsMainThreadJobs.h"
#include "Modules/QuarnAnalytics/AnalyticsPersistentValues.h"
#include "Modules/QuarnAnalytics/AnalyticsServiceState.h"
#include "Modules/QuarnAnalytics/ContinuousEvent/Manager.h"
#include "Modules/QuarnAnalytics/Dispatcher/DispatcherService.h"
#include "Modules/QuarnAnalytics/RemoteConfigRouter.h"
#include "Modules/QuarnAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace QuarnEngine::Analytics
{
// Send flags: bit 0 hands the event on at once, also before the service runs.
enum SendFlags : int32_t
{
    kSendNow = 1 << 0,
};

class BaseQuarnAnalytics : public IDispatcherServiceListener, private IAnalyticsLimitListener
{
public:
    static constexpr const char* kServicePrefix = "analytics";

    BaseQuarnAnalytics();
    ~BaseQuarnAnalytics() override;
    BaseQuarnAnalytics(const BaseQuarnAnalytics&) = delete;
    BaseQuarnAnalytics& operator=(const BaseQuarnAnalytics&) = delete;

    // Listener of the dispatcher service.
    void OnConfigDownloaded(const core::string& fileName, const core::string& eTag, bool changed,
                            int32_t responseCode) override;
    void OnFileRead(const core::string& fileName, const core::string& contents, bool ok) override;
    // Queues "dispatcherStats"; true when it went to the dispatcher service.
    bool OnDispatcherIdle() override;

    // False, doing nothing, in state 0, without an initialized dispatcher service or during a
    // transition; otherwise stops the service and shuts the dispatcher service down.
    virtual bool Shutdown();
    virtual bool TracksAppVersion() const { return false; }
    // Returns 1 when the limit check refused the event, else QueueOrPost's result.
    virtual int32_t SendEvent(BaseAnalyticsEvent& event, const core::string& prefix, uint32_t version,
                              int32_t sendFlags, bool skipLimitCheck);
    virtual int32_t SendCoreEvent(BaseAnalyticsEvent& event, int32_t sendFlags);
    virtual uint64_t GetPreviousSessionId() const { return 0; }
    virtual void SelectServiceType() {}
    virtual bool IsAnyServiceEnabled() const { return false; }
    virtual void Initialize();
    virtual void RefreshConfig();
    virtual void Start();
    virtual void SaveSessionState();
    virtual void Pause();
    virtual void Stop();
    virtual void SendAppRunning(BaseAnalyticsEventWithParam& event);
    int32_t SendCoreEventNow(BaseAnalyticsEvent& event) { return SendCoreEvent(event, kSendNow); }
    virtual void AttachConfig() {}
    virtual void DetachConfig() {}
    // The "connect" section of a routed document, on the routing thread under the router's lock:
    // read over the routed record, which the main thread takes at the apply.
    virtual void OnConnectConfigChanged(const core::string& sectionName, JSONRead& reader);

    // The configuration cycle's main-thread step: the request body from the common header, then
    // the request on the cloud worker.
    void BuildConfigRequest();
    // The common header with "t_since_start", under "common" of a new root object, as text.
    void WriteConfigRequestCommon(core::string& text) const;
    void SendConfigRequest();

    // The persisted values: the "values" file or the preference "quarn.analytics_values".
    void SaveValues();
    void LoadValues();
    void StartProducer();
    void StartDispatcher();
    void FillDispatcherConfig();

    // The life-cycle events.
    void SendSimpleEvent(const char* name);
    void SendVersionEvent(const char* name, const core::string& engineVersion, const core::string& appVersion);
    void SendAppRunningEvent();
    void ReportDeviceInfo(bool installedBefore);
    // UTC minus local time in ms: negative east of UTC.
    static int32_t GetLocalTimeOffsetMilliseconds();

    // Without the services' gate (continuous events, scripts' custom events).
    int32_t SendEventWithServicePrefix(BaseAnalyticsEvent& event, int32_t sendFlags, bool skipLimitCheck);

    // True when an operation was called; refused requests and re-entry do nothing.
    bool RequestState(AnalyticsServiceState requested);
    // A session-state notification (state, identifier, elapsed ms, count, reason).
    void OnSessionStateChanged(int32_t state, uint64_t sessionId, uint64_t elapsedMs, uint64_t sessionCount,
                               int32_t reason);
    // Reads the connect settings and requests state 1; false when the service cannot run.
    bool SetupFromSettings();
    // The EarlyUpdate step "AnalyticsCoreStatsUpdate".
    void Update();

    int32_t QueueOrPost(DispatchEventData* record, int32_t sendFlags);
    AnalyticsLimitResult CheckEventLimit(const core::string& name, uint32_t version, const core::string& prefix,
                                         bool createEntry);
    AnalyticsLimitResult CheckEventLimitByName(const std::string& fullName, bool createEntry);
    void RegisterLimitEntry(const std::string& fullName, bool enabled) { m_Limits.RegisterLimitEntry(fullName, enabled); }
    bool IsEventConfigured(const std::string& fullName) const;
    // The same over the document being routed, for section listeners (under the router's lock; the
    // "connect" section is read before the sections named after it).
    bool IsRoutedEventConfigured(const std::string& fullName) const;

    AnalyticsServiceState GetState() const { return static_cast<AnalyticsServiceState>(m_State.load()); }
    bool IsInTransition() const { return m_InTransition; }
    bool IsConfigApplied() const { return m_ConfigApplied; }
    bool IsNewSession() const { return m_NewSession; }
    const core::string& GetAppId() const { return m_AppId; }
    const AnalyticsCommonHeader& GetCommonHeader() const { return m_CommonHeader; }
    const AnalyticsConnectConfig& GetConnectConfig() const { return m_Config; }
    const DispatcherConfig& GetDispatcherConfig() const { return m_DispatcherConfig; }
    RemoteConfigRouter& GetConfigRouter() { return *m_ConfigRouter; }
    BasePersistentValues& GetPersistentValues() { return m_Values; }
    const core::string& GetConfigRequestBody() const { return m_ConfigRequestBody; }
    DispatcherService& GetDispatcherService() { return m_DispatcherService; }
    AnalyticsEventLimits& GetEventLimits() { return m_Limits; }
    const AnalyticsHeartbeat& GetHeartbeat() const { return m_Heartbeat; }
    size_t GetPendingEventCount() const;
    ContinuousEvent::Manager& GetContinuousEventManager() { return m_ContinuousEvents; }

protected:
    void SetState(AnalyticsServiceState state);
    // The configuration cycle's last step: takes the configuration and requests running.
    void ApplyConfig();
    void ReadStoredConfig();
    // At the apply, on the main thread, after the routed record became m_Config.
    virtual void OnConnectConfigApplied() {}
    // The application's version text: the bundle's, else the player settings'.
    virtual core::string GetAppVersion() const;

    core::string m_EventPrefix = kServicePrefix;
    uint32_t m_ServiceEventVersion = 0;
    uint32_t m_CoreEventVersion = 1;
    core::string m_AppId;
    core::string m_CloudProjectId;
    core::string m_LocalProjectId;
    core::string m_StoredCloudProjectId;
    std::atomic<int32_t> m_ConfigResponseCode{-1};
    std::atomic<bool> m_HasConfigResponse{false};
    double m_LastUpdateTime = 0.0;
    bool m_HeartbeatEnabled = false;
    bool m_NewSession = false;
    bool m_InitializeOnStartup = false;
    std::atomic<bool> m_ConfigApplied{false};
    std::atomic<bool> m_ConfigRequestBuilt{false};
    bool m_EnabledByConfig = true;
    bool m_InTransition = false;
    core::string m_ConfigUrl;
    core::string m_EventUrlFormat1;
    core::string m_EventUrl;
    core::string m_ConfigRequestBody;
    uint32_t m_TestInitMode = 0;
    AnalyticsCommonHeader m_CommonHeader;
    AnalyticsConnectConfig m_Config;        // main thread
    AnalyticsConnectConfig m_RoutedConfig;  // under the router's lock
    DispatcherConfig m_DispatcherConfig;
    // The values go to the service's file store when the application has a persistent data folder.
    bool m_ValuesInFile = true;
    std::atomic<bool> m_ValuesLoaded{false};
    PersistentValues m_Values;
    // The device facts of the last check.
    struct DeviceFacts
    {
        core::string osVersion;
        core::string appVersion;
        core::string engineVersion;
        bool rooted = false;
        bool debugBuild = false;
    };
    DeviceFacts m_LastDeviceInfo;

private:
    void OnEventLimitReached(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, const std::string& name,
                             bool custom) override;
    void OnEventLimitResumed(uint32_t dropped, const std::string& name, bool custom) override;
    void RunHeartbeat(double now);
    void QueuePendingEvents();
    void DiscardPendingEvents();
    void RemoveConnectListener();
    static void OnConnectSection(void* self, const core::string& sectionName, JSONRead& reader, bool fromServer,
                                 bool present);
    static void BuildConfigRequestJob(BaseQuarnAnalytics& service);
    static void ApplyConfigJob(BaseQuarnAnalytics& service);
    static void SendConfigRequestJob(void* self);

    std::atomic<int32_t> m_State{0};
    AnalyticsHeartbeat m_Heartbeat;
    DispatcherService m_DispatcherService;
    AnalyticsEventLimits m_Limits;
    RemoteConfigRouter* m_ConfigRouter; // one reference, released by the destructor
    // The cycle's main-thread steps; skipped when the service went before they run.
    MainThreadJobs<BaseQuarnAnalytics> m_MainThreadJobs{this};
    mutable std::mutex m_PendingMutex;
    std::vector<DispatchEventData*> m_PendingEvents;
    // Last, so it goes first: its final flush still reaches the limits and the event path.
    ContinuousEvent::Manager m_ContinuousEvents{this};
};
} // namespace QuarnEngine::Analytics
