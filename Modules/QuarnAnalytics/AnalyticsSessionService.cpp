/*
 * Turns engine notifications into session state changes, decides when a new session begins and
 * tells native listeners and script code. The static handlers all funnel into SetState, which
 * updates the identifiers, count and times before it notifies anyone. Session numbers and the user
 * identifier live in the player preferences, and a pair of calls around DeleteAll carries them
 * across the deletion. The single instance is created and attached together, and detached before
 * it is deleted.
 */
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"

#include "Modules/QuarnAnalytics/Generated/QuarnAnalyticsScriptingClasses.h"
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"
#include "Modules/QuarnConnect/StoredAnalyticsUserId.h"
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <cinttypes>
#include <cstdlib>

namespace AnalyticsSessionServiceCpp
{
constexpr int32_t kLoadModeFirstScene = 2;
constexpr int32_t kLoadModeEditorPlay = 4;
constexpr const char* kNoUserId = "00000000000000000000000000000000";

// Null except between CreateSessionService and DestroySessionService.
AnalyticsSessionService* s_Service = nullptr;

// What DeleteAll must not lose, between its before and after calls.
core::string s_KeptUserId;
// 0 stands for nothing kept, so an absent key is not written back as a zero.
uint64_t s_KeptSessionId = 0;
uint64_t s_KeptSessionCount = 0;

// Milliseconds of engine time, with the fraction cut off: 1.5 seconds gives 1500. The values count
// from this run's start, so they must not be compared across launches.
uint64_t NowMilliseconds()
{
    return static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
}

// Not a number reads as 0, as does an absent key when the caller has no better value.
uint64_t ReadNumber(const char* key, uint64_t absent)
{
    if (!PlayerPrefs::HasKey(key))
        return absent;
    const core::string text = PlayerPrefs::GetString(key);
    // Parsing stops at the first character that is not a digit: "12ab" reads as 12.
    return std::strtoull(text.c_str(), nullptr, 10);
}

// Stored as decimal text, which keeps all 64 bits and is what ReadNumber parses back.
void WriteNumber(const char* key, uint64_t value)
{
    PlayerPrefs::SetString(key, Format("%" PRIu64, value).c_str());
}
} // namespace AnalyticsSessionServiceCpp

AnalyticsSessionStateCallbacks& GetAnalyticsSessionStateCallbacks()
{
    static AnalyticsSessionStateCallbacks s_Callbacks;
    return s_Callbacks;
}

// The callback lists hold a raw pointer to this object, so it must leave them before it dies.
// After an explicit Detach this call does nothing.
AnalyticsSessionService::~AnalyticsSessionService()
{
    Detach();
}

void AnalyticsSessionService::Attach()
{
    // A second registration would deliver each notification twice.
    if (m_Attached)
        return;
    m_Attached = true;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerPauseChanged.Register(&OnPauseChanged, this);
    callbacks.playerQuitting.Register(&OnQuitting, this);
    callbacks.exitPlayMode.Register(&OnExitPlayMode, this);
    callbacks.clearSerializationCaches.Register(&OnScriptTypeCachesCleared, this);
    callbacks.didIntegrateLoadedScene.Register(&OnSceneIntegrated, this);
    // Registered without an instance pointer: this handler is static and works only on the
    // preferences and the file-level kept values.
    PlayerPrefs::GetDeleteAllCallbacks().Register(&OnPlayerPrefsDeleteAll);
}

// Mirrors Attach: each entry is removed with the same function and instance pointer it was
// registered with. A notification added there needs its counterpart here.
void AnalyticsSessionService::Detach()
{
    if (!m_Attached)
        return;
    m_Attached = false;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerPauseChanged.Unregister(&OnPauseChanged, this);
    callbacks.playerQuitting.Unregister(&OnQuitting, this);
    callbacks.exitPlayMode.Unregister(&OnExitPlayMode, this);
    callbacks.clearSerializationCaches.Unregister(&OnScriptTypeCachesCleared, this);
    callbacks.didIntegrateLoadedScene.Unregister(&OnSceneIntegrated, this);
    PlayerPrefs::GetDeleteAllCallbacks().Unregister(&OnPlayerPrefsDeleteAll);
}

// The pointer handed over is the one given at registration, hence the cast back to the service.
void AnalyticsSessionService::OnPauseChanged(void* self, bool paused)
{
    static_cast<AnalyticsSessionService*>(self)->SetState(
        paused ? AnalyticsSessionState::Paused : AnalyticsSessionState::Resumed,
        paused ? AnalyticsSessionReason::ApplicationPaused : AnalyticsSessionReason::ApplicationResumed);
}

void AnalyticsSessionService::OnQuitting(void* self)
{
    static_cast<AnalyticsSessionService*>(self)->SetState(AnalyticsSessionState::Stopped,
                                                          AnalyticsSessionReason::PlayerQuit);
}

void AnalyticsSessionService::OnExitPlayMode(void* self)
{
    static_cast<AnalyticsSessionService*>(self)->SetState(AnalyticsSessionState::Stopped,
                                                          AnalyticsSessionReason::ExitPlayMode);
}

void AnalyticsSessionService::OnScriptTypeCachesCleared(void* self)
{
    static_cast<AnalyticsSessionService*>(self)->SetState(AnalyticsSessionState::Stopped,
                                                          AnalyticsSessionReason::ScriptTypeCachesCleared);
}

void AnalyticsSessionService::OnSceneIntegrated(void* self, int32_t, AwakeFromLoadQueue&, int32_t loadMode)
{
    using namespace AnalyticsSessionServiceCpp;
    // Additive and ordinary single loads after the first scene belong to the running session.
    if (loadMode != kLoadModeFirstScene && loadMode != kLoadModeEditorPlay)
        return;
    static_cast<AnalyticsSessionService*>(self)->SetState(AnalyticsSessionState::Started,
                                                          AnalyticsSessionReason::FirstSceneLoaded);
}

// Drops repeated states and anything but a start while stopped, then updates the session data and
// finally notifies. A new session begins on any accepted start, on a resume after a long pause, or
// when there is no identifier yet.
void AnalyticsSessionService::SetState(AnalyticsSessionState state, AnalyticsSessionReason reason)
{
    using namespace AnalyticsSessionServiceCpp;
    using State = AnalyticsSessionState;
    if (state == m_State)
    {
        // A second quit still tells the listeners, which may not have heard the first.
        if (state == State::Stopped && reason == AnalyticsSessionReason::PlayerQuit)
            GetAnalyticsSessionStateCallbacks().Invoke(0, m_SessionId, m_ElapsedMs, m_SessionCount,
                                                       static_cast<int32_t>(reason));
        return;
    }
    // Pauses and resumes before the first start belong to no session.
    if (m_State == State::Stopped && state != State::Started)
        return;
    const uint64_t now = NowMilliseconds();
    m_State = state;
    bool newSession = false;
    if (state == State::Started || state == State::Resumed)
    {
        const uint64_t pause = now - m_PauseTimeMs;
        m_ResumeTimeMs = now;
        // Paused at 10,000 ms and resumed at 1,900,000 ms, the gap is 1,890,000, above the limit
        // of 1,800,000, so a new session begins. A gap of exactly 1,800,000 continues the old one.
        newSession = pause > kSessionTimeoutMs || state == State::Started || m_SessionId == 0;
        if (newSession)
        {
            m_ElapsedMs = 0;
            m_SessionId = GenerateSessionId();
            // The stored identifier is still the last session's here; it must be read before the
            // new one overwrites it below.
            m_PreviousSessionId = ReadNumber(kSessionIdKey, 0);
            // The stored count goes on across launches: 7 becomes 8. If the key is gone, the count
            // in memory is used instead.
            m_SessionCount = ReadNumber(kSessionCountKey, m_SessionCount) + 1;
            WriteNumber(kSessionCountKey, m_SessionCount);
            WriteNumber(kSessionIdKey, m_SessionId);
            PlayerPrefs::Sync();
        }
    }
    else
    {
        if (m_ResumeTimeMs != 0)
            m_ElapsedMs += now - m_ResumeTimeMs;
        m_PauseTimeMs = now;
    }
    // Notified only after the fields are settled, so a listener that queries the service from its
    // callback sees the new session.
    GetAnalyticsSessionStateCallbacks().Invoke(static_cast<int32_t>(m_State), m_SessionId, m_ElapsedMs,
                                               m_SessionCount, static_cast<int32_t>(reason));
    // Script code hears of it too; without the analytics script image nothing is called.
    Scripting::QuarnEngine::Analytics::AnalyticsSessionInfoProxy::CallSessionStateChanged(
        static_cast<int32_t>(m_State), static_cast<int64_t>(m_SessionId), static_cast<int64_t>(m_ElapsedMs),
        newSession);
}

// While playing, the span since the last start or resume is added on the fly without changing the
// stored total: 5000 ms stored, resumed at 10,000 and asked at 12,500 gives 7500.
uint64_t AnalyticsSessionService::GetElapsedMilliseconds() const
{
    const bool playing = m_State == AnalyticsSessionState::Started || m_State == AnalyticsSessionState::Resumed;
    if (playing && m_ResumeTimeMs != 0)
        return m_ElapsedMs + (AnalyticsSessionServiceCpp::NowMilliseconds() - m_ResumeTimeMs);
    return m_ElapsedMs;
}

uint64_t AnalyticsSessionService::GenerateSessionId()
{
    const GUID bytes = GenerateGUID();
    // With the top bit cleared the identifier stays non-negative when SetState casts it to a
    // signed 64-bit number for script code.
    return Hash64Bytes(bytes.data, sizeof(bytes.data)) & ~(uint64_t(1) << 63);
}

// The first source with a usable identifier wins, and one found outside the preferences is copied
// into them, so later calls end at the first check.
core::string AnalyticsSessionService::GetCloudUserId()
{
    using namespace AnalyticsSessionServiceCpp;
    const core::string stored = PlayerPrefs::GetString(kCloudUserIdKey);
    if (!stored.empty() && stored != kNoUserId)
        return stored;
    const core::string fromValues = ReadStoredAnalyticsUserId();
    if (!fromValues.empty())
    {
        PlayerPrefs::SetString(kCloudUserIdKey, fromValues.c_str());
        return fromValues;
    }
    const core::string fresh = ConnectGuidText(GenerateGUID());
    PlayerPrefs::SetString(kCloudUserIdKey, fresh.c_str());
    // A fresh identifier exists nowhere else yet; were it lost, the next launch would make a
    // different one.
    PlayerPrefs::Sync();
    return fresh;
}

void AnalyticsSessionService::OnPlayerPrefsDeleteAll(bool after)
{
    using namespace AnalyticsSessionServiceCpp;
    // The first call copies the values out while they still exist; the second puts them back. The
    // kept values are replaced on each first call, so the two must come as a pair.
    if (!after)
    {
        s_KeptUserId = PlayerPrefs::GetString(kCloudUserIdKey);
        s_KeptSessionId = ReadNumber(kSessionIdKey, 0);
        s_KeptSessionCount = ReadNumber(kSessionCountKey, 0);
        return;
    }
    // Only values that were present are restored: an empty identifier or a zero number leaves its
    // key absent.
    if (!s_KeptUserId.empty())
        PlayerPrefs::SetString(kCloudUserIdKey, s_KeptUserId.c_str());
    if (s_KeptSessionId != 0)
        WriteNumber(kSessionIdKey, s_KeptSessionId);
    if (s_KeptSessionCount != 0)
        WriteNumber(kSessionCountKey, s_KeptSessionCount);
}

// A repeated call keeps the existing instance and its session.
void CreateSessionService()
{
    using AnalyticsSessionServiceCpp::s_Service;
    if (s_Service != nullptr)
        return;
    s_Service = QUARN_NEW(AnalyticsSessionService, kMemDefault);
    s_Service->Attach();
}

void DestroySessionService()
{
    using AnalyticsSessionServiceCpp::s_Service;
    if (s_Service == nullptr)
        return;
    // Detached first, so that no notification can reach the object while it is being deleted.
    s_Service->Detach();
    QUARN_DELETE(s_Service, kMemDefault);
    // Cleared so that GetSessionService returns null and a later create can make a new instance.
    s_Service = nullptr;
}

AnalyticsSessionService* GetSessionService()
{
    return AnalyticsSessionServiceCpp::s_Service;
}
