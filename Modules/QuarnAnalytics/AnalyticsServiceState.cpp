/*
 * Decides service state changes and heartbeat timing from plain values, without touching the
 * service itself. The transition function maps the current state, the requested state and a few
 * facts to the state whose operation should run, or to nothing. The heartbeat walks through a list
 * of intervals, driven by the engine time passed to each step.
 */
#include "Modules/QuarnAnalytics/AnalyticsServiceState.h"

#include <utility>

std::optional<AnalyticsServiceState> ResolveAnalyticsTransition(AnalyticsServiceState current,
                                                                AnalyticsServiceState requested,
                                                                const AnalyticsTransitionFacts& facts)
{
    using State = AnalyticsServiceState;
    // Asking for the current state is refused, so its operation does not run twice.
    if (requested == current)
        return std::nullopt;
    switch (current)
    {
    case State::None:
    case State::Stopped:
        if (requested == State::Initialized)
            return requested;
        return std::nullopt;
    case State::Initialized:
        if (requested == State::Paused)
            return std::nullopt;
        // Running needs a configuration first.
        if (requested == State::Running)
            return State::Configuring;
        return requested;
    case State::Configuring:
        // A configuration that disables the service turns the start into a pause.
        if (requested == State::Running && !facts.enabledByConfig)
            return State::Paused;
        return requested;
    case State::Running:
        return requested;
    case State::Paused:
        // A resume within the same session keeps the applied configuration; otherwise it is fetched again.
        if (requested == State::Running)
            return facts.configApplied && !facts.newSession ? State::Running : State::Configuring;
        return requested;
    }
    return std::nullopt;
}

void AnalyticsHeartbeat::SetIntervals(std::vector<int32_t> intervals)
{
    m_Intervals = std::move(intervals);
    m_Index = 0;
    m_Interval = m_Intervals.empty() ? kDefaultIntervalSeconds : m_Intervals[0];
}

bool AnalyticsHeartbeat::Step(double now)
{
    if (m_LastHeartbeatSeconds == 0)
    {
        // Whole seconds are kept, and 0 means unarmed: a first step at 0.4 stores 0, so the next
        // step arms again.
        m_LastHeartbeatSeconds = static_cast<uint32_t>(now);
        return false;
    }
    // The elapsed time is cut to whole seconds: 59.9 seconds against an interval of 60 is not yet
    // due.
    if (static_cast<int64_t>(now - m_LastHeartbeatSeconds) < m_Interval)
        return false;
    // With the list 60, 300 the first beat comes after 60 seconds and later ones 300 seconds
    // apart.
    if (m_Index + 1 < m_Intervals.size())
        m_Interval = m_Intervals[++m_Index];
    else
        m_Interval = m_Intervals.empty() ? kDefaultIntervalSeconds : m_Intervals[m_Index];
    m_LastHeartbeatSeconds = static_cast<uint32_t>(now);
    return true;
}
