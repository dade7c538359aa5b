#include "ScriptAPI/Core/PollingYieldInstruction.h"

#include "ScriptAPI/Core/Time.h"

namespace QuarnEngine
{
void WaitForRealtimeSeconds::Ctor(float time)
{
    PollingYieldInstruction::Ctor();
    m_Duration = time;
    m_WaitUntilTime = -1.0f;
}

bool WaitForRealtimeSeconds::get_shouldWait()
{
    // The wait starts at the first poll, not at construction: an instruction made ahead and yielded
    // later still waits its whole duration.
    if (m_WaitUntilTime < 0.0f)
        m_WaitUntilTime = Time::get_realtimeSinceStartup() + m_Duration;
    const bool wait = Time::get_realtimeSinceStartup() < m_WaitUntilTime;
    if (!wait)
        m_WaitUntilTime = -1.0f; // ready to be yielded again
    return wait;
}
} // namespace QuarnEngine
