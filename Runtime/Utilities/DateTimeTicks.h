#pragma once
// The engine's date-time ticks: signed 64-bit counts of 100-nanosecond intervals since
// 0001-01-01 00:00. File times use the same values. Free functions; any thread.
#include <cstdint>

// The ticks of the Unix epoch, 1970-01-01 00:00.
constexpr int64_t kPosixEpochTicks = 621355968000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

// The system clock (gettimeofday), to the microsecond.
int64_t GetCurrentTicks();

constexpr int64_t TicksFromPosixTime(int64_t seconds)
{
    return seconds * kTicksPerSecond + kPosixEpochTicks;
}

// Integer division: fractions of a second are dropped (towards zero).
constexpr int64_t PosixTimeFromTicks(int64_t ticks)
{
    return (ticks - kPosixEpochTicks) / kTicksPerSecond;
}
