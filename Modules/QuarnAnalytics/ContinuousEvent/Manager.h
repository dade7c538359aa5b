#pragma once
// The continuous-event manager, a member of the analytics service: collector factories by name, the
// configured events by full name, configurations parked while their collector is missing and no
// profiler runs, the script-type factory makers and the marker-fed events' bookkeeping. The service
// drives it (configuration, heartbeat updates, flush at a pause, reset at a start, shutdown); each
// finished period goes out through the service's limit check. Main thread, but for the marker
// callbacks (any thread): ends append under m_MarkerMutex, which also guards the marker states.
#include "Modules/QuarnAnalytics/AnalyticsConnectConfig.h"
#include "Modules/QuarnAnalytics/ContinuousEvent/Factory.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <map>
#include <vector>

class ProfilerManager;
struct ProfilerMarker;

namespace QuarnEngine::Analytics
{
class BaseQuarnAnalytics;
}

namespace QuarnEngine::Analytics::ContinuousEvent
{
struct PendingEventConfig
{
    core::string m_EventName;
    bool m_Enabled = false;
    EventDataConfig m_Config;
    bool operator==(const PendingEventConfig& other) const;
};

class Manager final : public IEventDataDispatcher
{
public:
    static constexpr const char* kFloatType = "System.Single";
    static constexpr const char* kDoubleType = "System.Double";
    static constexpr const char* kInt32Type = "System.Int32";
    static constexpr const char* kInt64Type = "System.Int64";

    struct MarkerSampleState
    {
        Manager* m_Manager = nullptr;
        const ProfilerMarker* m_Marker = nullptr;
        EventDataT<unsigned long long>* m_EventData = nullptr; // not owned; null until resolved
        std::atomic<double> m_StartTicks{0.0}; // written by begins without the lock
        double m_AccumulatedNs = 0.0;
    };
    // The profiler the manager asks for markers; tests stand one in or none.
    using ProfilerLookup = ProfilerManager* (*)();

    explicit Manager(BaseQuarnAnalytics* owner);
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Creates or reconfigures one event; null when the configuration was parked or had no source.
    EventData* ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config);
    // Every entry with a collector name and a positive period, in name order.
    void ApplyEventConfigs(const NamedLimitEventConfig& configs);
    // The first factory registered under a name stays.
    void RegisterCollectorFactory(const core::string& collectorName, Factory* factory);
    void RegisterCollector(const core::string& collectorName, unsigned long long (*function)());
    void RegisterCollector(const core::string& collectorName, long long (*function)());
    EventData* FindEvent(const core::string& eventName) const;
    ScriptingObjectTypeToFactory* FindTypeFactory(const core::string& typeName) const;

    void Update(float deltaTime);
    // Every event reports now; the timers run on.
    void FlushAll();
    // Statistics and timers restart.
    void ResetAll();
    void SetStarted() { m_Started = true; }
    bool IsStarted() const { return m_Started; }
    void Shutdown();
    void Dispatch(EventData& data) override;

    static void MarkerEventCallback(const ProfilerMarker* marker, uint16_t eventType, uint16_t metadataCount,
                                    const void* metadata, void* userData);

    void SetProfilerLookup(ProfilerLookup lookup) { m_ProfilerLookup = lookup; }
    size_t GetEventCount() const { return m_Events.size(); }
    size_t GetPendingConfigCount() const { return m_PendingConfigs.size(); }
    size_t GetCollectorFactoryCount() const { return m_CollectorFactories.size(); }

private:
    EventData* CreateEventData(const core::string& eventName, bool enabled, const EventDataConfig& config);
    EventData* CreateMarkerEventData(ProfilerManager& profiler, const core::string& markerName);
    void RegisterTypeFactory(const char* typeName, ScriptingObjectTypeToFactory* maker);

    BaseQuarnAnalytics* m_Analytics;
    bool m_Started = false;
    std::map<core::string, Factory*> m_CollectorFactories;
    std::multimap<core::string, PendingEventConfig> m_PendingConfigs;
    std::map<core::string, EventData*> m_Events;
    std::map<core::string, ScriptingObjectTypeToFactory*> m_TypeFactories;
    std::map<core::string, MarkerSampleState> m_MarkerStates;   // under m_MarkerMutex
    std::vector<MarkerSampleState*> m_PendingMarkerSamples;      // under m_MarkerMutex
    Mutex m_MarkerMutex;
    ProfilerLookup m_ProfilerLookup;
};
} // namespace QuarnEngine::Analytics::ContinuousEvent
