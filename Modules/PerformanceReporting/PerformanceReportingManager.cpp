/*
 * Ties one reporting manager to engine callbacks, a per-frame hook and the analytics session. The
 * callbacks that carry user data cast it back to the manager and forward to a method. A session
 * start leads to Start, which checks the settings, listens for scene load times and the
 * configuration section, and sets up the frame-time event; a session stop takes both listeners out
 * again. The configuration switch can change on the routing thread in mid-session, so IsAllowed
 * reads it afresh at every call. The hooks go in after the instance is made and come out before it
 * is freed.
 */
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Modules/QuarnAnalytics/AnalyticsCoreStats.h"
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/PerformanceFrameHook.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Utilities/TargetFrameRate.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <limits>

namespace QuarnEngine::Analytics
{
namespace PerformanceReportingManagerCpp
{
constexpr int32_t kSessionStopped = 0;
constexpr int32_t kSessionStarted = 1;
// 1000 ms divided by 1, 4, 7, 15, 30, 45, 60, 90 and 120 frames a second.
constexpr unsigned long long kFrameTimeThresholds[] = {1000, 250, 142, 66, 33, 22, 16, 11, 8};

// FrameHook takes no user data, so it finds the manager through this pointer; it is null before
// creation and after destruction, and the hook then does nothing.
PerformanceReportingManager* s_Instance = nullptr;
bool s_Created = false;

unsigned long long FrameDeltaTimeMs()
{
    const TimeManager* time = GetTimeManagerIfExists();
    // Adding 0.5 before the truncating cast rounds to the nearest millisecond: 0.0167 s gives 16.7
    // + 0.5 = 17.2 and so 17. Without a time manager the sum is 0.5, which truncates to 0.
    const float ms = (time != nullptr ? time->GetDeltaTime() : 0.0f) * 1000.0f + 0.5f;
    // Written as a negated comparison so that NaN ends here too, along with negative times;
    // neither may reach the cast to an unsigned type.
    if (!(ms > 0.0f))
        return 0;
    // A float beyond the 32-bit range can't be cast with a defined result, so such a time is held
    // at the maximum.
    return ms >= 4294967295.0f ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(ms);
}
unsigned long long NativeMemoryUsed()
{
    return GetMemoryManager().GetTotalAllocatedMemory();
}
unsigned long long NativeMemoryReserved()
{
    return GetMemoryManager().GetTotalReservedMemory();
}
long long ManagedMemoryUsed()
{
    return ScriptingGCGetUsedHeapSize();
}
long long ManagedMemoryReserved()
{
    return ScriptingGCGetHeapSize();
}

// The "enabled" flag of the section's object; absent or of another kind leaves value as it is.
void ReadSectionEnabled(JSONRead& reader, const char* sectionName, std::atomic<bool>& value)
{
    // Both scopes are closed whether or not their member was found, the inner before the outer.
    // The value is atomic because this runs on the routing thread while IsAllowed reads it on the
    // main thread.
    JSONRead::MemberScope section;
    if (reader.BeginMember(sectionName, "ConfigValue", 0, section) && reader.IsObjectNode())
    {
        JSONRead::MemberScope enabled;
        if (reader.BeginMember("enabled", "bool", 0, enabled) && reader.GetCurrentNode()->IsBool())
            value = reader.GetCurrentNode()->GetBool();
        reader.EndMember(enabled);
    }
    reader.EndMember(section);
}

// The hooks' way back to the instance they were registered with.
PerformanceReportingManager& Self(void* userData)
{
    return *static_cast<PerformanceReportingManager*>(userData);
}
// The callbacks pass only the user data, so the milestone is built into the function itself. Each
// milestone gets its own function address, which lets Unregister name the same entry that Register
// added.
template <StartupMilestone milestone> void RecordMilestone(void* self)
{
    Self(self).RecordStartupTime(milestone);
}
// Runs for every scene that is integrated and overwrites the earlier stamp. The start-up event
// copies the times when the first scene is done, so later stamps don't reach it.
void RecordSceneInit(void* self, int32_t, AwakeFromLoadQueue&, int32_t)
{
    Self(self).RecordStartupTime(StartupMilestone::SceneInit);
}
void FirstSceneLoaded(void* self, int32_t, AwakeFromLoadQueue&, int32_t)
{
    Self(self).OnFirstSceneLoaded();
}
void SplashState(void* self, int32_t state)
{
    Self(self).OnSplashScreenState(state);
}
void BeforeGfxDevice(void* self)
{
    Self(self).UpdateServiceName();
}
void SessionState(void* self, int32_t state, uint64_t, uint64_t, uint64_t, int32_t)
{
    Self(self).OnAnalyticsSessionStateChanged(state);
}
void SceneUnloaded(void* self, int32_t handle)
{
    Self(self).OnSceneUnloaded(handle);
}
void ActiveSceneChanged(void* self, QuarnScene* previous, QuarnScene* next)
{
    Self(self).OnActiveSceneChanged(previous, next);
}
void ScenesMerged(void* self, QuarnScene* source, QuarnScene* destination)
{
    Self(self).OnScenesMerged(source, destination);
}
void SceneLoaded(void* self, int32_t handle, AwakeFromLoadQueue&, int32_t mode)
{
    Self(self).OnSceneLoaded(handle, mode);
}
void SceneLoadTimes(void* self, int32_t index, const char* name, float background, float integrate, float timeSliced,
                    float total)
{
    Self(self).OnSceneLoadTimes(index, name, background, integrate, timeSliced, total);
}
void PerformanceSection(void* self, const core::string& sectionName, JSONRead& reader, bool, bool present)
{
    Self(self).OnPerformanceConfigChanged(sectionName, reader, present);
}
void FrameHook()
{
    if (s_Instance != nullptr)
        s_Instance->OnFrame();
}

// Adding and removing go through the same list of calls, so a hook added to a Register method
// below is also taken out with the same function and user data.
template <class Array, class Function> void Hook(bool registering, Array& array, Function function, void* self)
{
    if (registering)
        array.Register(function, self);
    else
        array.Unregister(function, self);
}
} // namespace PerformanceReportingManagerCpp

uint64_t GetStartupTimestamp()
{
    // For example, 11.5 seconds gives 11500000.
    return static_cast<uint64_t>(GetTimeSinceStartup() * 1000000.0);
}

PerformanceReportingManager::PerformanceReportingManager() : m_ServiceLookup(&GetAnalyticsCoreStats)
{
    // The target in force at construction is the baseline that a later rate change is compared
    // with.
    m_Reporting.m_LastTargetFrameRate = GetTargetFrameRate();
}

PerformanceReportingManager::~PerformanceReportingManager()
{
    UnregisterHooks();
}

void PerformanceReportingManager::RegisterStartupHooks(bool registering)
{
    using namespace PerformanceReportingManagerCpp;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    Hook(registering, callbacks.beforeGfxDeviceCreation, &RecordMilestone<StartupMilestone::GfxBeforeInit>, this);
    Hook(registering, callbacks.engineGraphicsInitialized, &RecordMilestone<StartupMilestone::GfxInitialized>, this);
    Hook(registering, callbacks.globalGameManagersLoaded, &RecordMilestone<StartupMilestone::GfxDone>, this);
    Hook(registering, callbacks.didInitializeScripting, &RecordMilestone<StartupMilestone::AssembliesDone>, this);
    Hook(registering, callbacks.scriptDomainReady, &RecordMilestone<StartupMilestone::DomainDone>, this);
    Hook(registering, callbacks.firstSceneLoading, &RecordMilestone<StartupMilestone::FirstScene>, this);
    Hook(registering, callbacks.willIntegrateLoadedScene, &RecordSceneInit, this);
    Hook(registering, callbacks.didIntegrateLoadedScene, &FirstSceneLoaded, this);
    Hook(registering, callbacks.splashScreenStateChanged, &SplashState, this);
}

void PerformanceReportingManager::RegisterReportingHooks(bool registering)
{
    using namespace PerformanceReportingManagerCpp;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // This callback array also holds the GfxBeforeInit milestone from RegisterStartupHooks; the
    // two entries differ by function, so each can be removed on its own.
    Hook(registering, callbacks.beforeGfxDeviceCreation, &BeforeGfxDevice, this);
    Hook(registering, GetAnalyticsSessionStateCallbacks(), &SessionState, this);
    Hook(registering, callbacks.sceneUnloaded, &SceneUnloaded, this);
    Hook(registering, callbacks.activeSceneChanged, &ActiveSceneChanged, this);
    Hook(registering, callbacks.scenesMerged, &ScenesMerged, this);
    Hook(registering, callbacks.didIntegrateLoadedScene, &SceneLoaded, this);
}

void PerformanceReportingManager::RegisterHooks()
{
    if (m_HooksRegistered)
        return;
    RegisterStartupHooks(true);
    RegisterReportingHooks(true);
    SetPerformanceFrameHook(&PerformanceReportingManagerCpp::FrameHook);
    m_HooksRegistered = true;
}

void PerformanceReportingManager::UnregisterHooks()
{
    if (!m_HooksRegistered)
        return;
    // Cleared first, so a second call, such as the destructor's after DestroyPerformanceReporting,
    // returns at once.
    m_HooksRegistered = false;
    RegisterStartupHooks(false);
    RegisterReportingHooks(false);
    // The frame hook is a single slot; if someone else has set it since, theirs stays.
    if (GetPerformanceFrameHook() == &PerformanceReportingManagerCpp::FrameHook)
        SetPerformanceFrameHook(nullptr);
    // Comes after the session hook is out, so no state change can start reporting again behind it.
    Stop();
}

bool PerformanceReportingManager::IsAllowed() const
{
    // Without the Connect settings object the answer is no, whatever the configuration says. With
    // it, one of the two settings records is enough, but a configuration switched off overrules
    // both.
    if (GetQuarnConnectSettingsIfExists() == nullptr)
        return false;
    const QuarnAnalyticsSettings* analytics = GetQuarnAnalyticsSettings();
    const PerformanceReportingSettings* performance = GetPerformanceReportingSettings();
    const bool enabled =
        (analytics != nullptr && analytics->IsEnabled()) || (performance != nullptr && performance->IsEnabled());
    return enabled && m_Reporting.m_ConfigEnabled;
}

void PerformanceReportingManager::UpdateServiceName()
{
    if (AnalyticsCoreStats* service = GetService())
        service->SetServiceEnabled(kServiceName, IsAllowed());
}

void PerformanceReportingManager::OnAnalyticsSessionStateChanged(int32_t state)
{
    using namespace PerformanceReportingManagerCpp;
    if (state == kSessionStarted)
        Start();
    else if (state == kSessionStopped)
        Stop();
}

void PerformanceReportingManager::Start()
{
    if (m_Reporting.m_Started)
        return;
    // Done before the check below, so the service also hears that reporting is disabled when Start
    // goes no further.
    UpdateServiceName();
    if (!IsAllowed())
        return;
    m_Reporting.m_Started = true;
    GetGlobalCallbacks().sceneLoadTimed.Register(&PerformanceReportingManagerCpp::SceneLoadTimes, this);
    AnalyticsCoreStats* service = GetService();
    if (service == nullptr)
        return;
    // Stop sets this back to null, so one session takes one reference and adds one listener.
    if (m_Reporting.m_ConfigRouter == nullptr)
    {
        RemoteConfigRouter& router = service->GetConfigRouter();
        // The reference keeps the router alive until Stop has removed the listener. The lock is
        // needed because the routing thread walks the listeners under the same mutex.
        router.Retain();
        std::lock_guard<std::recursive_mutex> lock(router.GetMutex());
        router.GetListeners(kConfigSection).Register(&PerformanceReportingManagerCpp::PerformanceSection, this);
        m_Reporting.m_ConfigRouter = &router;
    }
    // Frame timing begins at the session's start; otherwise the default 0.0 or the last frame of
    // an earlier session would be left as the starting point.
    m_Reporting.m_LastFrameTime = GetTimeSinceStartup();
    ConfigureFrameTimeEvent(*service);
}

void PerformanceReportingManager::ConfigureFrameTimeEvent(AnalyticsCoreStats& service)
{
    using namespace PerformanceReportingManagerCpp;
    ContinuousEvent::Manager& events = service.GetContinuousEventManager();
    // The collectors are registered before the event that names one of them. A second session
    // registers the same names again, and the count stays at five.
    events.RegisterCollector(kFrameTimeCollector, &FrameDeltaTimeMs);
    events.RegisterCollector("col_native_memory_used", &NativeMemoryUsed);
    events.RegisterCollector("col_native_memory_reserved", &NativeMemoryReserved);
    events.RegisterCollector("col_managed_memory_used", &ManagedMemoryUsed);
    events.RegisterCollector("col_managed_memory_reserved", &ManagedMemoryReserved);
    EventDataConfig config;
    config.collectorName = kFrameTimeCollector;
    config.interval = 0.0f;
    config.period = kFrameTimePeriodSeconds;
    // Configured as disabled: the event waits for the configuration to enable it. Configuring it
    // again in a later session disables it and clears its histogram.
    events.ConfigureEvent(kFrameTimeEvent, false, config);
    // The value type has to match the return type of FrameDeltaTimeMs, or the cast gives null and
    // the thresholds are not set. The event must already be configured to be found.
    auto* frameTimes = dynamic_cast<ContinuousEvent::EventDataT<unsigned long long>*>(events.FindEvent(kFrameTimeEvent));
    if (frameTimes != nullptr)
        frameTimes->SetHistogramThresholds(static_cast<int32_t>(std::size(kFrameTimeThresholds)), kFrameTimeThresholds);
}

void PerformanceReportingManager::Stop()
{
    if (!m_Reporting.m_Started)
        return;
    m_Reporting.m_Started = false;
    GetGlobalCallbacks().sceneLoadTimed.Unregister(&PerformanceReportingManagerCpp::SceneLoadTimes, this);
    RemoteConfigRouter* router = m_Reporting.m_ConfigRouter;
    // Null when Start found no service; there is then no listener to remove and no reference to
    // give back.
    if (router == nullptr)
        return;
    {
        // The lock ends with this block, before Release: the mutex belongs to the router, which
        // may go away with its last reference.
        std::lock_guard<std::recursive_mutex> lock(router->GetMutex());
        router->GetListeners(kConfigSection).Unregister(&PerformanceReportingManagerCpp::PerformanceSection, this);
    }
    router->Release();
    m_Reporting.m_ConfigRouter = nullptr;
}

// On the routing thread under the router's lock: the "connect" section of this document was read
// before, so the routed record already holds its event table.
void PerformanceReportingManager::OnPerformanceConfigChanged(const core::string& sectionName, JSONRead& reader,
                                                             bool present)
{
    // The event flags are refreshed even when the document has no "performance" section; only the
    // switch below depends on it. Without a service they keep their last values.
    if (AnalyticsCoreStats* service = GetService())
    {
        m_Reporting.m_SceneLoadTimeEnabled = service->IsRoutedEventConfigured(kSceneLoadTimeEvent);
        m_Reporting.m_RenderingInfoEnabled = service->IsRoutedEventConfigured(kRenderingInfoEvent);
    }
    if (present)
        PerformanceReportingManagerCpp::ReadSectionEnabled(reader, sectionName.c_str(), m_Reporting.m_ConfigEnabled);
}

PerformanceReportingManager* GetPerformanceReportingManager()
{
    return PerformanceReportingManagerCpp::s_Instance;
}

void CreatePerformanceReporting()
{
    using namespace PerformanceReportingManagerCpp;
    if (s_Created)
        return;
    s_Created = true;
    if (s_Instance != nullptr)
        return;
    s_Instance = QUARN_NEW(PerformanceReportingManager, kMemDefault);
    s_Instance->RegisterHooks();
}

void DestroyPerformanceReporting()
{
    using namespace PerformanceReportingManagerCpp;
    if (!s_Created)
        return;
    s_Created = false;
    if (s_Instance == nullptr)
        return;
    // The hooks hold the raw pointer as user data, so they must be out before the memory is freed.
    s_Instance->UnregisterHooks();
    QUARN_DELETE(s_Instance, kMemDefault);
    s_Instance = nullptr;
}
} // namespace QuarnEngine::Analytics
