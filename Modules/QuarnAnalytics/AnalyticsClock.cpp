/*
 * Turns the engine clock into epoch milliseconds: the time passed since an engine anchor is added
 * to a wall-clock anchor, both taken at the first reading.
 */
#include "Modules/QuarnAnalytics/AnalyticsClock.h"

#include "Runtime/Utilities/TimeSinceStartup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace AnalyticsClockCpp
{
uint64_t SystemWallClock()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::atomic<AnalyticsWallClock> s_WallClock{&SystemWallClock};
std::once_flag s_EngineAnchorOnce;
std::once_flag s_WallAnchorOnce;
double s_EngineAnchorSeconds = 0.0;
uint64_t s_WallAnchorMs = 0;
} // namespace AnalyticsClockCpp

void SetAnalyticsWallClock(AnalyticsWallClock clock)
{
    AnalyticsClockCpp::s_WallClock.store(clock != nullptr ? clock : &AnalyticsClockCpp::SystemWallClock);
}

uint64_t GetAnalyticsClockMilliseconds()
{
    using namespace AnalyticsClockCpp;
    // Concurrent first callers wait here until the anchor is written, so the plain variable can be
    // read afterwards without a lock.
    std::call_once(s_EngineAnchorOnce, [] { s_EngineAnchorSeconds = GetTimeSinceStartup(); });
    std::call_once(s_WallAnchorOnce, [] { s_WallAnchorMs = s_WallClock.load()(); });
    // An engine clock replaced by one behind the anchor reads as the anchor, never as a wrapped time.
    const double sinceAnchor = std::max(0.0, GetTimeSinceStartup() - s_EngineAnchorSeconds);
    // With anchors of 10.0 s and 1,000,000 ms, an engine time of 12.5 s gives 2500 + 1,000,000 =
    // 1,002,500.
    return static_cast<uint64_t>(sinceAnchor * 1000.0) + s_WallAnchorMs;
}
