#pragma once
// The engine clock: seconds since the engine started, from the monotonic platform clock. Clocks,
// frame timing and input events are measured on it. Tests replace its source so that time moves
// only when they say so; no test sleeps.
//
// Threads: any thread; the source is replaced only while no other thread reads the clock.

// Returns seconds since the engine's start.
using EngineClockSource = double (*)();

double GetTimeSinceStartup();

// Null restores the platform clock. Returns the source that was installed before.
EngineClockSource SetEngineClockSource(EngineClockSource source);
