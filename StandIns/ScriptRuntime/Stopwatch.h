#pragma once
// System.Diagnostics.Stopwatch: measures elapsed time on the monotonic clock, across any number of
// start and stop spans. Ticks are the clock's (Frequency per second: nanoseconds here). One thread at a
// time per stopwatch.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System::Diagnostics
{
class Stopwatch final : public Object
{
    SCRIPT_CLASS(Stopwatch, Object)

public:
    static constexpr int64_t Frequency = 1000000000; // ticks per second
    static constexpr bool IsHighResolution = true;

    // A new stopwatch, started.
    static ScriptRuntime::Ref<Stopwatch> StartNew();
    // The clock's current tick count.
    static int64_t GetTimestamp();

    // The clock every stopwatch reads, in ticks: the monotonic clock unless a test installs its own, so
    // that time moves only when the test says so. Null restores the monotonic clock; returns the source
    // installed before. Replaced only while no other thread reads a stopwatch.
    using TimestampSource = int64_t (*)();
    static TimestampSource SetTimestampSource(TimestampSource source);

    void Start();   // nothing when running
    void Stop();    // nothing when stopped
    void Reset();   // stopped, zero elapsed
    void Restart(); // zero elapsed, running
    bool get_IsRunning() const { return m_IsRunning; }
    int64_t get_ElapsedTicks() const;
    int64_t get_ElapsedMilliseconds() const;

private:
    int64_t m_Elapsed = 0;   // ticks of the finished spans
    int64_t m_StartedAt = 0; // timestamp of the running span's start
    bool m_IsRunning = false;
};
} // namespace System::Diagnostics
