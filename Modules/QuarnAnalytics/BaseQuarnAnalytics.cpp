/*
 * Runs the analytics service: session changes come in, state requests are resolved and carried
 * out, and events are limited, serialised and handed to the dispatcher. A first start passes
 * through settings and Initialize, then a configuration refresh, and only then Start. Events go
 * from SendEvent to QueueOrPost, which queues them, drops them or holds them in a pending list
 * that Start empties. Much of the order below exists because events are queued directly only while
 * the state is Running or when sent with kSendNow.
 */
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"

#include "Modules/QuarnAnalytics/AnalyticsClock.h"
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/Public/Events/LimitEvents.h"
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Modules/QuarnConnect/StoredAnalyticsUserId.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/BuildVersion.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace QuarnEngine::Analytics
{
namespace BaseQuarnAnalyticsCpp
{
// These must equal the numbers of AnalyticsSessionState and AnalyticsSessionReason, which arrive
// as plain integers in OnSessionStateChanged.
constexpr int32_t kSessionPaused = 2;
constexpr int32_t kSessionStopped = 0;
constexpr int32_t kReasonExitPlayMode = 3;
constexpr uint32_t kPlatformId = 8;
constexpr const char* kConnectSection = "connect";

uint64_t EngineMilliseconds()
{
    return static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
}
} // namespace BaseQuarnAnalyticsCpp

BaseQuarnAnalytics::BaseQuarnAnalytics() : m_Limits(*this), m_ConfigRouter(new RemoteConfigRouter())
{
    // The lookup reads m_Config at the time of the call, so it sees whatever configuration is
    // current. It returns a pointer into the map, valid only while that entry stays there, or null
    // for an event without a configured limit.
    m_Limits.SetConfiguredLimits([this](const std::string& fullName) -> const LimitEventConfig* {
        const auto entry = m_Config.limits.find(fullName);
        return entry != m_Config.limits.end() ? &entry->second : nullptr;
    });
}

BaseQuarnAnalytics::~BaseQuarnAnalytics()
{
    // Before the members go: the back end's worker calls this object until it stops.
    m_DispatcherService.Shutdown();
    // Events still pending hold a reference each, which nobody else would release.
    DiscardPendingEvents();
    RemoveConnectListener();
    // Released last, since removing the listener above still needs the router and its mutex.
    m_ConfigRouter->Release();
}

void BaseQuarnAnalytics::RemoveConnectListener()
{
    // Listeners are added and removed only under the router's own mutex; Initialize takes the same
    // lock to register.
    std::lock_guard<std::recursive_mutex> lock(m_ConfigRouter->GetMutex());
    m_ConfigRouter->GetListeners(BaseQuarnAnalyticsCpp::kConnectSection).Unregister(&OnConnectSection, this);
}

void BaseQuarnAnalytics::SetState(AnalyticsServiceState state)
{
    int32_t current = m_State.load();
    // A failed exchange reloads the current value and tries again, so the loop ends with the
    // requested state stored, whatever was there before.
    while (!m_State.compare_exchange_weak(current, static_cast<int32_t>(state)))
    {
    }
}

// Resolves the request and runs the operation of the resulting state. True means the request was
// accepted, not that the requested state was reached: asking for Running from Initialized runs
// RefreshConfig and returns true.
bool BaseQuarnAnalytics::RequestState(AnalyticsServiceState requested)
{
    using State = AnalyticsServiceState;
    // An operation may lead back here through its own calls; such a nested request is refused, so
    // two operations never interleave.
    if (m_InTransition)
        return false;
    m_InTransition = true;
    const AnalyticsTransitionFacts facts{m_EnabledByConfig, m_ConfigApplied, m_NewSession};
    const std::optional<State> resolved = ResolveAnalyticsTransition(GetState(), requested, facts);
    if (resolved.has_value())
    {
        switch (*resolved)
        {
        case State::Initialized: Initialize(); break;
        case State::Configuring: RefreshConfig(); break;
        case State::Running: Start(); break;
        case State::Paused: Pause(); break;
        case State::Stopped: Stop(); break;
        case State::None: break;
        }
    }
    m_InTransition = false;
    return resolved.has_value();
}

// Turns session changes into state requests. A pause pauses, a stop shuts down, and a start or
// resume either continues the existing setup or builds a new one from the settings.
void BaseQuarnAnalytics::OnSessionStateChanged(int32_t state, uint64_t sessionId, uint64_t, uint64_t sessionCount,
                                               int32_t reason)
{
    using namespace BaseQuarnAnalyticsCpp;
    using State = AnalyticsServiceState;
    if (state == kSessionPaused)
    {
        RequestState(State::Paused);
        return;
    }
    if (state == kSessionStopped)
    {
        // Leaving play mode only pauses: the same process may play again.
        if (reason == kReasonExitPlayMode)
            RequestState(State::Paused);
        else
            Shutdown();
        return;
    }
    // Compared before the header takes the new identifier. A short resume keeps the identifier, so
    // this is false and a paused service with an applied configuration goes straight back to
    // Running.
    m_NewSession = sessionId != m_CommonHeader.sessionId;
    m_CommonHeader.sessionId = sessionId;
    m_CommonHeader.sessionCount = sessionCount;
    const State current = GetState();
    if (current != State::None && current != State::Stopped)
    {
        if (GetConnectCloudProjectId() == m_StoredCloudProjectId)
        {
            RequestState(State::Running);
            return;
        }
        // Another project identity: set up afresh under it.
        Shutdown();
    }
    // Setup leaves a stopped or new service in Initialized, from where a request for Running leads
    // to Configuring first.
    if (SetupFromSettings())
        RequestState(State::Running);
}

// Copies addresses and identifiers from the project settings and then initialises. Returns false,
// leaving the members untouched, when there are no settings, when the session is not interactive
// outside test mode, or when the configuration or event address is empty.
bool BaseQuarnAnalytics::SetupFromSettings()
{
    using namespace BaseQuarnAnalyticsCpp;
    const QuarnConnectSettings* settings = GetQuarnConnectSettingsIfExists();
    if (settings == nullptr)
        return false;
    int32_t testValue = -1;
    if (settings->m_TestMode)
        testValue = settings->m_TestInitMode;
    else if (!IsInteractiveSession())
        return false;
    if (settings->m_ConfigUrl.empty() || settings->m_EventUrl.empty())
        return false;
    // Only 0 to 2 are accepted; -1, the value outside test mode, and a setting of 5 both become 0.
    m_TestInitMode = testValue >= 0 && testValue <= 2 ? static_cast<uint32_t>(testValue) : 0;
    m_ConfigUrl = settings->m_ConfigUrl;
    m_EventUrlFormat1 = !settings->m_EventOldUrl.empty() ? settings->m_EventOldUrl : settings->m_EventUrl;
    m_EventUrl = settings->m_EventUrl;
    m_StoredCloudProjectId = GetConnectCloudProjectId();
    const core::string localId = ConnectGuidText(GetConnectProjectIdentity().productGUID);
    // Without a cloud project the identifier is made from the product GUID with the prefix
    // "local.".
    m_AppId = !m_StoredCloudProjectId.empty() ? m_StoredCloudProjectId : Format("local.%s", localId.c_str());
    m_CloudProjectId = m_StoredCloudProjectId;
    m_LocalProjectId = localId;
    // Comes last because Initialize reads the identifiers and the test mode set above.
    RequestState(AnalyticsServiceState::Initialized);
    return true;
}

void BaseQuarnAnalytics::Initialize()
{
    using namespace BaseQuarnAnalyticsCpp;
    SetState(AnalyticsServiceState::Initialized);
    // Until a configuration is applied, a resume goes through Configuring again, and pausing sends
    // neither appPause nor appRunning.
    m_ConfigApplied = false;
    const ConnectProjectIdentity& identity = GetConnectProjectIdentity();
    m_CommonHeader.appId = m_AppId;
    m_CommonHeader.sdkVersion = Format("q%s", GetEngineVersion());
    m_CommonHeader.platform = "iPhonePlayer";
    m_CommonHeader.platformId = kPlatformId;
    m_CommonHeader.localProjectId = m_LocalProjectId;
    m_CommonHeader.debugDevice = identity.debugBuild;
    m_CommonHeader.userId = AnalyticsSessionService::GetCloudUserId();
    m_CommonHeader.serviceDisabled = !IsAnyServiceEnabled();
    const char* persistent = DocumentsFolderPath();
    m_ValuesInFile = persistent != nullptr && persistent[0] != '\0';
    // Back end selection and listener registration are done only while the dispatcher is not
    // initialised. The listener is removed before it is added, so it cannot be registered twice.
    if (!m_DispatcherService.IsInitialized())
    {
        SelectServiceType();
        RemoveConnectListener();
        std::lock_guard<std::recursive_mutex> lock(m_ConfigRouter->GetMutex());
        m_ConfigRouter->GetListeners(kConnectSection).Register(&OnConnectSection, this);
    }
    m_DispatcherService.Initialize(m_AppId, m_TestInitMode);
    m_DispatcherService.SetListener(this);
    m_ContinuousEvents.SetStarted();
}

// Brings the service into Running, reports the start or resume, then releases the events that
// waited for it.
void BaseQuarnAnalytics::Start()
{
    using namespace BaseQuarnAnalyticsCpp;
    // Set before anything is sent: in any other state QueueOrPost would put the events below in
    // the pending list, unless they carry kSendNow.
    SetState(AnalyticsServiceState::Running);
    m_ContinuousEvents.ResetAll();
    if (m_NewSession)
        m_DispatcherService.ResetRetryInterval();
    StartProducer();
    StartDispatcher();
    // Taken before the flag can change below, so ReportDeviceInfo learns whether the install was
    // known before this start.
    const bool installedBefore = m_Values.app_installed;
    if (m_NewSession)
    {
        BaseAnalyticsEventWithParam appStart("appStart", kEventFlagCloseContainer);
        appStart.GetParams().TransferUInt64(GetPreviousSessionId(), "previous_sessionid");
        SendCoreEventNow(appStart);
        // Sent only while the flag is unset; SaveValues further down then saves the values with
        // the flag set.
        if (!m_Values.app_installed)
        {
            SendVersionEvent("appInstall", GetEngineVersion(), GetAppVersion());
            m_Values.app_installed = true;
        }
    }
    else
    {
        SendSimpleEvent("appResume");
    }
    ReportDeviceInfo(installedBefore);
    SaveValues();
    // Restarted here so that the first heartbeat update does not count the time spent paused.
    m_LastUpdateTime = GetTimeSinceStartup();
    // Queued after the start events, so events that waited follow appStart or appResume.
    QueuePendingEvents();
    // Cleared only at the end, since the steps above read it. A later start without a new session
    // then counts as a resume.
    m_NewSession = false;
}

void BaseQuarnAnalytics::SaveSessionState()
{
    if (m_ConfigApplied)
        SendAppRunningEvent();
    SaveValues();
}

// The closing events are sent and the continuous events flushed before the state changes;
// afterwards they would be held as pending. The dispatcher is flushed before its producer is
// paused.
void BaseQuarnAnalytics::Pause()
{
    if (m_ConfigApplied)
        SendSimpleEvent("appPause");
    SaveSessionState();
    m_ContinuousEvents.FlushAll();
    SetState(AnalyticsServiceState::Paused);
    m_DispatcherService.Flush();
    m_DispatcherService.PauseProducer();
}

void BaseQuarnAnalytics::Stop()
{
    // A paused service has already done this in Pause.
    if (GetState() == AnalyticsServiceState::Running)
        SaveSessionState();
    SendSimpleEvent("appStop");
    // Flushed before the producer and the dispatcher are stopped.
    m_DispatcherService.Flush();
    SetState(AnalyticsServiceState::Stopped);
    m_DispatcherService.StopProducer();
    m_DispatcherService.StopDispatcher();
}

// Ends the service completely, including its listener and back end. Returns false without doing
// anything when the service was never set up, when the dispatcher is not initialised, or when
// called from within a state operation, where the stop request would be refused.
bool BaseQuarnAnalytics::Shutdown()
{
    if (GetState() == AnalyticsServiceState::None || !m_DispatcherService.IsInitialized() || m_InTransition)
        return false;
    // The events' last reports go out while the service still runs.
    m_ContinuousEvents.Shutdown();
    RequestState(AnalyticsServiceState::Stopped);
    RemoveConnectListener();
    m_DispatcherService.Shutdown();
    return true;
}

void BaseQuarnAnalytics::SendAppRunning(BaseAnalyticsEventWithParam& event)
{
    event.GetParams().TransferSInt32(GetLocalTimeOffsetMilliseconds(), "local_time_offset");
    SendCoreEvent(event, 0);
}

void BaseQuarnAnalytics::Update()
{
    // The dispatcher is updated in every state; the heartbeat needs Running.
    m_DispatcherService.Update();
    if (m_HeartbeatEnabled && GetState() == AnalyticsServiceState::Running)
        RunHeartbeat(GetTimeSinceStartup());
}

void BaseQuarnAnalytics::RunHeartbeat(double now)
{
    if (m_Heartbeat.Step(now))
        SendAppRunningEvent();
    // Continuous events get the seconds since the previous update, whether or not a heartbeat was
    // due.
    m_ContinuousEvents.Update(static_cast<float>(now - m_LastUpdateTime));
    m_LastUpdateTime = now;
}

int32_t BaseQuarnAnalytics::SendCoreEvent(BaseAnalyticsEvent& event, int32_t sendFlags)
{
    return SendEvent(event, m_EventPrefix, m_CoreEventVersion, sendFlags, false);
}

int32_t BaseQuarnAnalytics::SendEventWithServicePrefix(BaseAnalyticsEvent& event, int32_t sendFlags,
                                                       bool skipLimitCheck)
{
    return SendEvent(event, m_EventPrefix, m_CoreEventVersion, sendFlags, skipLimitCheck);
}

// Checks the limit, stamps the event, serialises it into a new record and passes that on. Returns
// 1 when the limit refuses the event, otherwise the result of QueueOrPost.
int32_t BaseQuarnAnalytics::SendEvent(BaseAnalyticsEvent& event, const core::string& prefix, uint32_t version,
                                      int32_t sendFlags, bool skipLimitCheck)
{
    // Checked before the record is created, so a refused event leaves nothing to release.
    if (!skipLimitCheck && CheckEventLimit(event.m_Name, version, prefix, true) != AnalyticsLimitResult::Accepted)
        return 1;
    DispatchEventData* record = DispatchEventData::Create();
    event.m_Timestamp = GetAnalyticsClockMilliseconds();
    // Microseconds, unlike the millisecond timestamp above: 1.5 seconds after the start gives
    // 1,500,000.
    event.m_TimeSinceStart = static_cast<uint64_t>(GetTimeSinceStartup() * 1000000.0);
    const core::string& usedPrefix = prefix.empty() ? m_EventPrefix : prefix;
    record->m_Name = ToJson(event, record->m_Json, version, usedPrefix);
    record->m_Flags = event.m_Flags;
    // An event of the service event version keeps the record's default group; otherwise version 0
    // goes to group 1 and any other version to group 2.
    if (version != m_ServiceEventVersion)
        record->m_DispatchGroup = version != 0 ? 2 : 1;
    return QueueOrPost(record, sendFlags);
}

// Takes over the caller's reference to the record, so the caller must not touch it afterwards. The
// record is dropped with result 0 when analytics is off, handed to the dispatcher, or kept as
// pending with result 1.
int32_t BaseQuarnAnalytics::QueueOrPost(DispatchEventData* record, int32_t sendFlags)
{
    if (!m_EnabledByConfig || !IsAnyServiceEnabled())
    {
        record->Release();
        return 0;
    }
    // An event flagged kEventFlagAcceptWhileStopped may reach the dispatcher even when that is not
    // initialised.
    const bool canQueue =
        m_DispatcherService.IsInitialized() || (record->m_Flags & kEventFlagAcceptWhileStopped) != 0;
    if (canQueue && ((sendFlags & kSendNow) != 0 || GetState() == AnalyticsServiceState::Running))
    {
        const int32_t queued = m_DispatcherService.QueueEvent(record);
        record->Release();
        return queued;
    }
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    // The reference moves into the list and is released by QueuePendingEvents or
    // DiscardPendingEvents.
    m_PendingEvents.push_back(record);
    return 1;
}

// Hands the held records over in the order they came. The lock is held throughout, so a record
// added by another thread meanwhile lands in the list after the clear and is not lost.
void BaseQuarnAnalytics::QueuePendingEvents()
{
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    for (DispatchEventData* record : m_PendingEvents)
    {
        m_DispatcherService.QueueEvent(record);
        record->Release();
    }
    m_PendingEvents.clear();
}

void BaseQuarnAnalytics::DiscardPendingEvents()
{
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    for (DispatchEventData* record : m_PendingEvents)
        record->Release();
    m_PendingEvents.clear();
}

size_t BaseQuarnAnalytics::GetPendingEventCount() const
{
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    return m_PendingEvents.size();
}

AnalyticsLimitResult BaseQuarnAnalytics::CheckEventLimit(const core::string& name, uint32_t version,
                                                         const core::string& prefix, bool createEntry)
{
    // An empty prefix means the service's own, as in SendEvent, so the limit is counted under the
    // same name the event is sent with.
    const core::string& usedPrefix = prefix.empty() ? m_EventPrefix : prefix;
    return CheckEventLimitByName(
        AnalyticsEventLimits::FormatEventName(std::string(name.c_str()), version, std::string(usedPrefix.c_str())),
        createEntry);
}

AnalyticsLimitResult BaseQuarnAnalytics::CheckEventLimitByName(const std::string& fullName, bool createEntry)
{
    // Limits are measured in engine time, so changes of the device clock do not affect them.
    return m_Limits.CheckEventLimitByName(fullName, createEntry, BaseQuarnAnalyticsCpp::EngineMilliseconds());
}

// Needs an entry that is also enabled; an unknown name gives false.
bool BaseQuarnAnalytics::IsEventConfigured(const std::string& fullName) const
{
    const auto entry = m_Config.limits.find(fullName);
    return entry != m_Config.limits.end() && entry->second.enabled;
}

bool BaseQuarnAnalytics::IsRoutedEventConfigured(const std::string& fullName) const
{
    const auto entry = m_RoutedConfig.limits.find(fullName);
    return entry != m_RoutedConfig.limits.end() && entry->second.enabled;
}

// The limits object reports back here, having been given this object in the constructor. The
// notice is an event like others and passes the limit check under its own name.
void BaseQuarnAnalytics::OnEventLimitReached(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs,
                                             const std::string& name, bool custom)
{
    EventLimitReachedEvent event(limit, elapsedMs, remainingMs, core::string(name.c_str()), custom);
    SendEvent(event, m_EventPrefix, m_CoreEventVersion, 0, false);
}

void BaseQuarnAnalytics::OnEventLimitResumed(uint32_t dropped, const std::string& name, bool custom)
{
    EventLimitResumedEvent event(dropped, core::string(name.c_str()), custom);
    SendEvent(event, m_EventPrefix, m_CoreEventVersion, 0, false);
}
} // namespace QuarnEngine::Analytics
