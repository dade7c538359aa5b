/*
 * Answers time queries from an installed source, or from the steady clock when there is none.
 */
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <atomic>
#include <chrono>

namespace TimeSinceStartupCpp
{
using Clock = std::chrono::steady_clock;

// The first reading of the platform clock is the engine's start.
double PlatformSecondsSinceStart()
{
    // Set once, on the first call, and before the second reading below, so the difference is never
    // negative.
    static const Clock::time_point s_Start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - s_Start).count();
}

std::atomic<const EngineClockSource*> s_Source{nullptr};
} // namespace TimeSinceStartupCpp

double GetTimeSinceStartup()
{
    using namespace TimeSinceStartupCpp;
    // Loaded once, so the pointer tested is the one called; acquire makes fields written before
    // installation visible.
    const EngineClockSource* source = s_Source.load(std::memory_order_acquire);
    return source != nullptr ? source->read(source->context) : PlatformSecondsSinceStart();
}

const EngineClockSource* SetEngineClockSource(const EngineClockSource* source)
{
    return TimeSinceStartupCpp::s_Source.exchange(source, std::memory_order_acq_rel);
}
