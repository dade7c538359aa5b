/*
 * Adds up time over start and stop spans: finished spans collect in m_Elapsed, and a running one
 * is counted from m_StartedAt when read. Timestamps come through one process-wide atomic function
 * pointer, so replacing it affects every stopwatch, even one already running.
 */
#include "StandIns/ScriptRuntime/Stopwatch.h"

#include "StandIns/ScriptRuntime/Heap.h"

#include <atomic>
#include <chrono>

namespace System::Diagnostics
{
ScriptRuntime::Ref<Stopwatch> Stopwatch::StartNew()
{
    ScriptRuntime::Ref<Stopwatch> stopwatch = ScriptRuntime::New<Stopwatch>();
    stopwatch->Start();
    return stopwatch;
}

namespace StopwatchCpp
{
int64_t MonotonicTimestamp()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<Stopwatch::TimestampSource> s_Source{&MonotonicTimestamp};
} // namespace StopwatchCpp

int64_t Stopwatch::GetTimestamp()
{
    return StopwatchCpp::s_Source.load(std::memory_order_acquire)();
}

Stopwatch::TimestampSource Stopwatch::SetTimestampSource(TimestampSource source)
{
    // The exchange releases and GetTimestamp's load acquires, so what the installer wrote before
    // the swap is visible to a thread that calls the new source.
    return StopwatchCpp::s_Source.exchange(source != nullptr ? source : &StopwatchCpp::MonotonicTimestamp,
                                           std::memory_order_acq_rel);
}

void Stopwatch::Start()
{
    if (m_IsRunning)
        return;
    m_StartedAt = GetTimestamp();
    m_IsRunning = true;
}

void Stopwatch::Stop()
{
    if (!m_IsRunning)
        return;
    m_Elapsed += GetTimestamp() - m_StartedAt;
    m_IsRunning = false;
}

void Stopwatch::Reset()
{
    m_Elapsed = 0;
    m_IsRunning = false;
}

void Stopwatch::Restart()
{
    // Unlike Start, this also acts on a running stopwatch, whose unfinished span is dropped.
    m_Elapsed = 0;
    m_StartedAt = GetTimestamp();
    m_IsRunning = true;
}

int64_t Stopwatch::get_ElapsedTicks() const
{
    return m_IsRunning ? m_Elapsed + (GetTimestamp() - m_StartedAt) : m_Elapsed;
}

int64_t Stopwatch::get_ElapsedMilliseconds() const
{
    // Divides by 1,000,000 and drops the remainder: 2,999,999 ticks give 2.
    return get_ElapsedTicks() / (Frequency / 1000);
}
} // namespace System::Diagnostics
