#pragma once
// The timeline's exact time: a signed 64-bit count of 1e-12 s ticks. Clip intervals, track spans and
// notification times are rounded to ticks so that comparisons at clip boundaries are exact. Seconds
// whose tick count does not fit in 64 bits, NaN and infinities raise ArgumentOutOfRangeException. A
// plain value; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
struct TickTime
{
    SCRIPT_STRUCT(TickTime)

    // Divided by, not multiplied with its inverse: the two round differently.
    static constexpr double kTickDuration = 1e-12;
    static constexpr int64_t kMaxTicks = INT64_MAX;

    int64_t m_Ticks = 0;

    void Ctor(double seconds) { m_Ticks = SecondsToTicks(seconds); }
    void Ctor(int32_t seconds) { m_Ticks = SecondsToTicks(static_cast<double>(seconds)); }
    void Ctor(TickTime other) { m_Ticks = other.m_Ticks; }

    static TickTime FromSeconds(double seconds);
    static TickTime FromTicks(int64_t ticks);
    static TickTime get_MaxValue() { return FromTicks(kMaxTicks); }
    // seconds / 1e-12 + 0.5, truncated toward zero.
    static int64_t SecondsToTicks(double seconds);
    static int64_t GetNearestTick(double seconds) { return SecondsToTicks(seconds); }

    int64_t get_ticks() const { return m_Ticks; }
    double ToSeconds() const { return static_cast<double>(m_Ticks) * kTickDuration; }
    TickTime OneTickBefore() const { return FromTicks(m_Ticks - 1); }
    TickTime OneTickAfter() const { return FromTicks(m_Ticks + 1); }
    static int64_t Difference(TickTime a, TickTime b) { return a.m_Ticks - b.m_Ticks; }
    static TickTime Max(TickTime a, TickTime b) { return a.m_Ticks >= b.m_Ticks ? a : b; }

    // 1 for null or a value of another type; else -1, 0 or 1 by the tick counts.
    int32_t CompareTo(ScriptRuntime::Ref<System::Object> other) const;
    int32_t CompareTo(TickTime other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    bool Equals(TickTime other) const { return m_Ticks == other.m_Ticks; }
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    friend bool operator==(TickTime a, TickTime b) { return a.m_Ticks == b.m_Ticks; }
    friend auto operator<=>(TickTime a, TickTime b) { return a.m_Ticks <=> b.m_Ticks; }
};
} // namespace QuarnEngine::Timeline
