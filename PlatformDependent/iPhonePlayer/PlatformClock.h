#pragma once
// The platform's clock and thread primitives: thread-local storage keys, the raw monotonic tick
// counter with its timebase, and the clock behind the engine's time since start-up.
//
// On this host the time since process start is read from CLOCK_BOOTTIME: a monotonic clock that
// keeps counting while the machine sleeps, which is what the device's "wall clock minus boot time"
// measures, without the wall clock's jumps when the time of day is set.
//
// Threads: any thread.
#include <cstdint>

namespace ThreadLocalKey
{
using Key = uint32_t;
// A new key without a destructor; the process aborts when the system refuses one.
Key Create();
void Destroy(Key key);
void SetValue(Key key, void* value);
void* GetValue(Key key);
} // namespace ThreadLocalKey

// The monotonic tick counter; ticks times numerator / denominator are nanoseconds.
uint64_t GetPlatformTicks();
void GetTimebase(uint32_t& numerator, uint32_t& denominator);
// Seconds since the first call of this function (the first call returns 0).
double GetTimeSinceProcessStart();
