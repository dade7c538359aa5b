#pragma once
// The analytics clock: milliseconds since the Unix epoch, anchored once to the wall clock and then
// moved only by the engine clock, so events keep their order when the device's time is changed
// while the game runs. Any thread.
#include <cstdint>

uint64_t GetAnalyticsClockMilliseconds();

// The wall clock the anchor is taken from (ms since the Unix epoch); null restores the system's.
// Only before the first reading counts: the anchor is taken once a process.
using AnalyticsWallClock = uint64_t (*)();
void SetAnalyticsWallClock(AnalyticsWallClock clock);
