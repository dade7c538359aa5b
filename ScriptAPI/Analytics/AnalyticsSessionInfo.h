#pragma once
// QuarnEngine.Analytics.AnalyticsSessionInfo: the analytics session as script code sees it. The
// engine's session service calls CallSessionStateChanged by name on every session state change (a
// start, a pause, a resume, a stop) with the session's identifier, its play time in milliseconds and
// whether a new session began; the call raises sessionStateChanged. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Analytics
{
enum class AnalyticsSessionState : int32_t
{
    kSessionStopped = 0,
    kSessionStarted = 1,
    kSessionPaused = 2,
    kSessionResumed = 3,
};

class AnalyticsSessionInfo final : public System::Object
{
    SCRIPT_CLASS(AnalyticsSessionInfo, System::Object)

public:
    // (state, session identifier, play time in ms, a new session began)
    using SessionStateChanged = System::Action<AnalyticsSessionState, int64_t, int64_t, bool>;

    SCRIPT_STATIC_EVENT_ON(sessionStateChanged, sessionStateChanged, SessionStateChanged)
    static inline ScriptRuntime::Ref<SessionStateChanged> sessionStateChanged;

private:
    // Called by the engine by name.
    static void CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId,
                                        int64_t sessionElapsedTime, bool sessionChanged);
};
} // namespace QuarnEngine::Analytics

SCRIPT_ENUM(QuarnEngine::Analytics::AnalyticsSessionState)
