#include "Packages/Timeline/TickTime.h"

#include <string>

namespace QuarnEngine::Timeline
{
TickTime TickTime::FromSeconds(double seconds)
{
    TickTime time;
    time.Ctor(seconds);
    return time;
}

TickTime TickTime::FromTicks(int64_t ticks)
{
    TickTime time;
    time.m_Ticks = ticks;
    return time;
}

int64_t TickTime::SecondsToTicks(double seconds)
{
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    const double ticks = seconds / kTickDuration + 0.5;
    // NaN fails both comparisons.
    if (!(ticks > -kLimit && ticks < kLimit))
        ScriptRuntime::ThrowArgumentOutOfRange("seconds");
    return static_cast<int64_t>(ticks);
}

int32_t TickTime::CompareTo(ScriptRuntime::Ref<System::Object> other) const
{
    if (other.IsNull() || !ScriptRuntime::Is<TickTime>(other.Get()))
        return 1;
    return CompareTo(ScriptRuntime::Unbox<TickTime>(other.Get()));
}

int32_t TickTime::CompareTo(TickTime other) const
{
    return m_Ticks < other.m_Ticks ? -1 : (m_Ticks > other.m_Ticks ? 1 : 0);
}

bool TickTime::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    return !other.IsNull() && ScriptRuntime::Is<TickTime>(other.Get()) &&
           ScriptRuntime::Unbox<TickTime>(other.Get()).m_Ticks == m_Ticks;
}

int32_t TickTime::GetHashCode() const
{
    const auto bits = static_cast<uint64_t>(m_Ticks);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

ScriptRuntime::Ref<System::String> TickTime::ToString() const
{
    return System::String::FromUtf8(std::to_string(m_Ticks));
}
} // namespace QuarnEngine::Timeline
