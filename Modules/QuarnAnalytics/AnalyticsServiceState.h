#pragma once
// The analytics service's states and the two decisions its service object makes from them alone:
// which state a requested change leads to, and when the "appRunning" heartbeat is due. The service
// object calls the operation of the resolved state (Initialize, RefreshConfig, Start, Pause, Stop),
// which sets the state itself; a refused request does nothing and says nothing. Main thread.
#include <cstdint>
#include <optional>
#include <vector>

enum class AnalyticsServiceState : int32_t
{
    None = 0,
    Initialized = 1,
    Configuring = 2, // waiting for the remote configuration
    Running = 3,
    Paused = 4,
    Stopped = 5,
};

// What the resolution reads of the service besides its state.
struct AnalyticsTransitionFacts
{
    bool enabledByConfig = true; // the applied configuration's "enabled"
    bool configApplied = false;  // the current configuration cycle has applied a configuration
    bool newSession = false;     // the last session notification carried a new session identifier
};

// The state whose operation runs for the request; empty when the request is refused.
std::optional<AnalyticsServiceState> ResolveAnalyticsTransition(AnalyticsServiceState current,
                                                                AnalyticsServiceState requested,
                                                                const AnalyticsTransitionFacts& facts);

// When "appRunning" goes out: the first step while running arms it, then each interval of the list
// in turn, the last one repeating. The last heartbeat time is kept through pauses, so the first step
// after a resume later than the current interval is due at once.
class AnalyticsHeartbeat
{
public:
    static constexpr int32_t kDefaultIntervalSeconds = 3600;

    // The intervals of the configuration's "app_running_timeout_in_sec", in seconds; the first one
    // is the interval until the first heartbeat. Keeps the last heartbeat time.
    void SetIntervals(std::vector<int32_t> intervals);
    // One update step at engine time `now` (seconds): true when "appRunning" is due now.
    bool Step(double now);

    uint32_t GetLastHeartbeatSeconds() const { return m_LastHeartbeatSeconds; }
    int32_t GetInterval() const { return m_Interval; }

private:
    std::vector<int32_t> m_Intervals;
    uint32_t m_LastHeartbeatSeconds = 0; // 0: the first step arms it
    uint32_t m_Index = 0;
    int32_t m_Interval = kDefaultIntervalSeconds;
};
