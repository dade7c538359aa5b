/*
 * Passes the engine's session state changes on to script handlers, reading the event field once so
 * that the reference tested is the one invoked; without handlers nothing happens.
 */
#include "ScriptAPI/Analytics/AnalyticsSessionInfo.h"

namespace QuarnEngine::Analytics
{
void AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId,
                                                   int64_t sessionElapsedTime, bool sessionChanged)
{
    if (ScriptRuntime::Ref<SessionStateChanged> handlers = sessionStateChanged)
        handlers->Invoke(sessionState, sessionId, sessionElapsedTime, sessionChanged);
}
} // namespace QuarnEngine::Analytics
