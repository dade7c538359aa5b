#pragma once
// The analytics session: a random 63-bit session identifier, the session count kept across launches
// in the player preferences, the play time of the session and its state. Engine notifications (the
// first scene loaded and woken, application pause and resume, quit, leaving play mode) become state
// changes; a start, or a resume after more than 30 minutes paused, begins a new session. Every change
// reaches the session-state callbacks, where the analytics service listens. One instance, made by
// the analytics module before the analytics service. Main thread; no lock.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class AwakeFromLoadQueue;

enum class AnalyticsSessionState : int32_t
{
    Stopped = 0,
    Started = 1,
    Paused = 2,
    Resumed = 3,
};

// What caused a session state change (the last argument of the session-state callbacks).
enum class AnalyticsSessionReason : int32_t
{
    ApplicationPaused = 0,
    ApplicationResumed = 1,
    PlayerQuit = 2,
    ExitPlayMode = 3,
    ScriptTypeCachesCleared = 4,
    FirstSceneLoaded = 5,
};

// (state, session identifier, elapsed milliseconds, session count, reason)
using AnalyticsSessionStateCallbacks = CallbackArray<int32_t, uint64_t, uint64_t, uint64_t, int32_t>;
AnalyticsSessionStateCallbacks& GetAnalyticsSessionStateCallbacks();

class AnalyticsSessionService
{
public:
    // A pause longer than this ends the session.
    static constexpr uint64_t kSessionTimeoutMs = 30 * 60 * 1000;
    static constexpr const char* kSessionIdKey = "quarn.player_sessionid";
    static constexpr const char* kSessionCountKey = "quarn.player_session_count";
    static constexpr const char* kCloudUserIdKey = "quarn.cloud_userid";

    AnalyticsSessionService() = default;
    AnalyticsSessionService(const AnalyticsSessionService&) = delete;
    AnalyticsSessionService& operator=(const AnalyticsSessionService&) = delete;
    virtual ~AnalyticsSessionService();

    // Registers on the engine's pause, quit, exit-play-mode, script-type-cache and scene-integration
    // notifications and the preferences' delete-all hooks; once.
    void Attach();
    void Detach();

    void SetState(AnalyticsSessionState state, AnalyticsSessionReason reason);

    AnalyticsSessionState GetState() const { return m_State; }
    uint64_t GetSessionId() const { return m_SessionId; }
    uint64_t GetPreviousSessionId() const { return m_PreviousSessionId; }
    uint64_t GetSessionCount() const { return m_SessionCount; }
    // The session's play time up to now.
    uint64_t GetElapsedMilliseconds() const;

    // 16 fresh UUID bytes through CityHash64, bit 63 cleared.
    static uint64_t GenerateSessionId();
    // The device's cloud user identifier: the stored preference, else the identifier an earlier run
    // left in its values file, else a fresh one; 32 zeros count as none. Stored when it changes.
    static core::string GetCloudUserId();
    // The player preferences' DeleteAll keeps the session keys: called before (false) and after (true)
    // the deletion.
    static void OnPlayerPrefsDeleteAll(bool after);

private:
    static void OnPauseChanged(void* self, bool paused);
    static void OnQuitting(void* self);
    static void OnExitPlayMode(void* self);
    // Script classes may go away next: the session ends with them.
    static void OnScriptTypeCachesCleared(void* self);
    static void OnSceneIntegrated(void* self, int32_t scene, AwakeFromLoadQueue& queue, int32_t loadMode);

    bool m_Attached = false;
    AnalyticsSessionState m_State = AnalyticsSessionState::Stopped;
    uint64_t m_SessionId = 0;
    uint64_t m_PreviousSessionId = 0;
    uint64_t m_SessionCount = 0;
    uint64_t m_ElapsedMs = 0;
    uint64_t m_ResumeTimeMs = 0;
    uint64_t m_PauseTimeMs = 0;
};

// The single instance; the module's initialise and clean-up make and destroy it.
void CreateSessionService();
void DestroySessionService();
AnalyticsSessionService* GetSessionService();
