/*
 * Owns the continuous events and links their value sources to the analytics service.
 * ConfigureEvent finds or makes an event, drawing its values from a registered factory or, failing
 * that, from a profiler marker of the same name. Update first hands over the marker timings
 * gathered by MarkerEventCallback, then advances the events, whose finished periods come back
 * through Dispatch to be sent. The marker states and the list of waiting samples are shared with
 * the callback under m_MarkerMutex; the event and factory maps are used without a lock.
 */
#include "Modules/QuarnAnalytics/ContinuousEvent/Manager.h"

#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Profiler/ProfilerManager.h"

#include <cmath>

namespace QuarnEngine::Analytics::ContinuousEvent
{
namespace ManagerCpp
{
using MarkerEventData = EventDataT<unsigned long long>;

// Null when there is no plugin registry; callers then go without marker callbacks.
PluginProfilerCallbacksInterface* FindProfilerCallbacks()
{
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    if (registry == nullptr)
        return nullptr;
    return static_cast<PluginProfilerCallbacksInterface*>(registry->FindInterface(kPluginProfilerCallbacksInterfaceGUID));
}

// An absolute tolerance: two different floats of 1 or more are at least this far apart, so there
// only identical values pass, while smaller ones may differ slightly.
bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) < 1.1920929e-7f;
}
} // namespace ManagerCpp

// Thresholds are compared as text, so "10,20" and "10, 20" count as different configurations and
// both are parked.
bool PendingEventConfig::operator==(const PendingEventConfig& other) const
{
    using ManagerCpp::NearlyEqual;
    return m_EventName == other.m_EventName && m_Enabled == other.m_Enabled &&
           m_Config.collectorName == other.m_Config.collectorName &&
           m_Config.histogramThresholds == other.m_Config.histogramThresholds &&
           m_Config.custom == other.m_Config.custom && NearlyEqual(m_Config.interval, other.m_Config.interval) &&
           NearlyEqual(m_Config.period, other.m_Config.period);
}

Manager::Manager(BaseQuarnAnalytics* owner) : m_Analytics(owner), m_ProfilerLookup(&GetProfilerManager)
{
    RegisterTypeFactory(kFloatType, QUARN_NEW(ScriptingObjectTypeToFactoryT<float>, kMemDefault));
    RegisterTypeFactory(kDoubleType, QUARN_NEW(ScriptingObjectTypeToFactoryT<double>, kMemDefault));
    RegisterTypeFactory(kInt32Type, QUARN_NEW(ScriptingObjectTypeToFactoryT<int>, kMemDefault));
    // 64-bit delegates go through the 32-bit maker: their values keep the low 32 bits.
    RegisterTypeFactory(kInt64Type, QUARN_NEW(ScriptingObjectTypeToFactoryT<int>, kMemDefault));
}

Manager::~Manager()
{
    Shutdown();
}

// Takes over the caller's reference: the map keeps it, or it is released here when the name is
// already taken and the earlier maker stays.
void Manager::RegisterTypeFactory(const char* typeName, ScriptingObjectTypeToFactory* maker)
{
    if (!m_TypeFactories.emplace(typeName, maker).second)
        maker->Release();
}

// An event that exists keeps its object, collector and statistics and only gets new settings, so a
// changed collector name does not change its source. The result is borrowed, since the map holds
// the reference, and is null when no source was found.
EventData* Manager::ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config)
{
    EventData* data = FindEvent(eventName);
    if (data == nullptr)
    {
        data = CreateEventData(eventName, enabled, config);
        if (data == nullptr)
            return nullptr;
        m_Events.emplace(eventName, data);
    }
    data->Configure(eventName, enabled, config);
    // Entered under the full event name, the same one that Dispatch uses for its limit check.
    m_Analytics->RegisterLimitEntry(std::string(eventName.c_str()), enabled);
    return data;
}

EventData* Manager::CreateEventData(const core::string& eventName, bool enabled, const EventDataConfig& config)
{
    // Factories are asked first, so a registered collector hides a profiler marker with the same
    // name.
    const auto factory = m_CollectorFactories.find(config.collectorName);
    if (factory != m_CollectorFactories.end())
        return factory->second->Create(config.collectorName);
    ProfilerManager* profiler = m_ProfilerLookup();
    if (profiler != nullptr)
        return CreateMarkerEventData(*profiler, config.collectorName);
    // Parked until the next configuration tries again; only one copy of each.
    PendingEventConfig pending{eventName, enabled, config};
    // Several events may wait for one collector name, so all entries under it are compared.
    const auto range = m_PendingConfigs.equal_range(config.collectorName);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        if (entry->second == pending)
        {
            PrintConsoleMessage("ContinuousEvent::Manager : already have a pending event config for collector named %s\n",
                                config.collectorName.c_str());
            return nullptr;
        }
    }
    m_PendingConfigs.emplace(config.collectorName, pending);
    return nullptr;
}

// A profiler without a marker of that name gives no event and parks nothing: the next configuration
// asks again, when the marker may exist.
EventData* Manager::CreateMarkerEventData(ProfilerManager& profiler, const core::string& markerName)
{
    ProfilerMarker* marker = profiler.FindMarker(markerName);
    if (marker == nullptr)
        return nullptr;
    // No collector: the timings are pushed in through AddSample, so this event's own Update takes
    // no sample and only watches the period.
    auto* data = QUARN_NEW_ARGS(ManagerCpp::MarkerEventData, kMemDefault,
                                static_cast<CollectorT<unsigned long long>*>(nullptr));
    PluginProfilerCallbacksInterface* callbacks = ManagerCpp::FindProfilerCallbacks();
    // Without the callback interface the event still exists but gets no marker samples, and a
    // period without samples sends nothing.
    if (callbacks == nullptr)
        return data;
    Mutex::AutoLock lock(m_MarkerMutex);
    const auto inserted = m_MarkerStates.try_emplace(core::string(marker->m_Name));
    // One callback a marker: a second registration would list every end twice.
    if (inserted.second)
    {
        // Filled in before the registration, because the callback follows m_Manager and may run on
        // another thread as soon as it is added. The state's address is the callback's user data,
        // so the entry must not move or go away while the callback is registered.
        MarkerSampleState& state = inserted.first->second;
        state.m_Manager = this;
        state.m_Marker = marker;
        callbacks->AddMarkerEventCallback(marker, &MarkerEventCallback, &state);
    }
    return data;
}

void Manager::ApplyEventConfigs(const NamedLimitEventConfig& configs)
{
    for (const auto& entry : configs)
    {
        const EventDataConfig& config = entry.second.continuousEventConfig;
        // The negated comparison turns away a NaN period as well as 0 and negative ones; with a
        // period of 0 the event would report at every update that has a sample.
        if (config.collectorName.empty() || !(config.period > 0.0f))
            continue;
        ConfigureEvent(core::string(entry.first.c_str()), entry.second.enabled, config);
    }
}

// Adds a reference for the map and leaves the caller's in place. The first factory under a name
// wins; a later one is ignored.
void Manager::RegisterCollectorFactory(const core::string& collectorName, Factory* factory)
{
    if (factory == nullptr || m_CollectorFactories.count(collectorName) != 0)
        return;
    factory->AddRef();
    m_CollectorFactories.emplace(collectorName, factory);
}

void Manager::RegisterCollector(const core::string& collectorName, unsigned long long (*function)())
{
    Factory* factory = QUARN_NEW_ARGS(FactoryForFunctorT<unsigned long long>, kMemDefault, function);
    RegisterCollectorFactory(collectorName, factory);
    // Gives up the creator's reference: the map's own keeps an accepted factory alive, while a
    // refused one is destroyed here.
    factory->Release();
}

void Manager::RegisterCollector(const core::string& collectorName, long long (*function)())
{
    Factory* factory = QUARN_NEW_ARGS(FactoryForFunctorT<long long>, kMemDefault, function);
    RegisterCollectorFactory(collectorName, factory);
    factory->Release();
}

// Returns a borrowed pointer that is valid until Shutdown releases the events.
EventData* Manager::FindEvent(const core::string& eventName) const
{
    const auto entry = m_Events.find(eventName);
    return entry != m_Events.end() ? entry->second : nullptr;
}

ScriptingObjectTypeToFactory* Manager::FindTypeFactory(const core::string& typeName) const
{
    const auto entry = m_TypeFactories.find(typeName);
    return entry != m_TypeFactories.end() ? entry->second : nullptr;
}

void Manager::Update(float deltaTime)
{
    if (m_ProfilerLookup() != nullptr)
    {
        // Held while the list is read and cleared, as callbacks may be appending to it. It is let
        // go before the events are updated, so collecting and sending do not hold up the threads
        // that run markers.
        Mutex::AutoLock lock(m_MarkerMutex);
        for (MarkerSampleState* state : m_PendingMarkerSamples)
        {
            if (state->m_EventData == nullptr)
                state->m_EventData = dynamic_cast<ManagerCpp::MarkerEventData*>(FindEvent(state->m_Marker->m_Name));
            if (state->m_EventData != nullptr)
            {
                state->m_EventData->AddSample(state->m_AccumulatedNs);
                state->m_AccumulatedNs = 0.0;
            }
        }
        m_PendingMarkerSamples.clear();
    }
    // Comes after the marker samples, so that they still count in a period that closes in this
    // update.
    for (auto& entry : m_Events)
        entry.second->Update(*this, deltaTime);
}

// Sends what has been gathered so far without waiting for the periods to end; events without
// samples send nothing.
void Manager::FlushAll()
{
    for (auto& entry : m_Events)
        entry.second->Report(*this);
}

// Drops the gathered samples unsent and starts the interval and period timers again from 0.
void Manager::ResetAll()
{
    for (auto& entry : m_Events)
        entry.second->Reset(true);
}

// Can run more than once, as the destructor calls it too: the flag is cleared at the first flush,
// and the later loops find empty maps. The type makers go as well, so FindTypeFactory finds
// nothing afterwards.
void Manager::Shutdown()
{
    if (m_Started)
    {
        m_Started = false;
        // Has to come before the releases below, while the events and their collectors still
        // exist.
        FlushAll();
    }
    // Precedes the clearing of m_MarkerStates, because the registered callbacks hold the addresses
    // of its entries.
    if (PluginProfilerCallbacksInterface* callbacks = ManagerCpp::FindProfilerCallbacks())
        callbacks->RemoveMarkerEventCallback(nullptr, &MarkerEventCallback, nullptr);
    for (auto& entry : m_Events)
        entry.second->Release();
    for (auto& entry : m_CollectorFactories)
        entry.second->Release();
    for (auto& entry : m_TypeFactories)
        entry.second->Release();
    m_Events.clear();
    m_CollectorFactories.clear();
    m_TypeFactories.clear();
    m_PendingConfigs.clear();
    Mutex::AutoLock lock(m_MarkerMutex);
    m_MarkerStates.clear();
    m_PendingMarkerSamples.clear();
}

// Called from an event's Report. When the limit check does not accept the name, the period's data
// is lost, since Report resets the statistics whether or not anything was sent.
void Manager::Dispatch(EventData& data)
{
    const std::string fullName(data.GetName().c_str());
    if (m_Analytics->CheckEventLimitByName(fullName, false) != AnalyticsLimitResult::Accepted)
        return;
    std::string name = fullName;
    std::string prefix;
    uint32_t version = 1;
    AnalyticsEventLimits::SplitEventName(fullName, name, version, prefix);
    // A custom event is sent with the split name alone; the other kind also passes on the prefix
    // and version.
    if (data.IsCustom())
    {
        UserCustomEvent event(name.c_str());
        data.Serialize(event);
        m_Analytics->SendEventWithServicePrefix(event, 0, true);
        return;
    }
    BaseAnalyticsEventWithParam event(name.c_str(), 0);
    data.Serialize(event);
    m_Analytics->SendEvent(event, core::string(prefix.c_str()), version, 0, true);
}

// Runs on the thread that executes the marker. A begin only stores its start time, without the
// lock; an end takes the lock, because it changes the sum and the list that Update reads and
// clears.
void Manager::MarkerEventCallback(const ProfilerMarker*, uint16_t eventType, uint16_t, const void*, void* userData)
{
    auto* state = static_cast<MarkerSampleState*>(userData);
    if (eventType == kProfilerMarkerBegin)
    {
        state->m_StartTicks.store(static_cast<double>(ReadTicks()), std::memory_order_relaxed);
        return;
    }
    if (eventType != kProfilerMarkerEnd)
        return;
    Manager& manager = *state->m_Manager;
    Mutex::AutoLock lock(manager.m_MarkerMutex);
    // A begin on another thread may have stored a later start: that end counts nothing.
    const uint64_t now = ReadTicks();
    const uint64_t start = static_cast<uint64_t>(state->m_StartTicks.load(std::memory_order_relaxed));
    // The difference is unsigned: a start of 105 against a now of 100 would wrap to a huge
    // duration instead of giving 0.
    const uint64_t elapsedTicks = now > start ? now - start : 0;
    // Rounds to whole nanoseconds at each end, then adds to what earlier ends have left since the
    // last Update.
    state->m_AccumulatedNs +=
        static_cast<double>(static_cast<uint64_t>(static_cast<double>(elapsedTicks) * TicksToNanoseconds() + 0.5));
    manager.m_PendingMarkerSamples.push_back(state);
}
} // namespace QuarnEngine::Analytics::ContinuousEvent
