#pragma once
// The engine clock: seconds since the engine started, from the monotonic platform clock. Clocks,
// frame timing and input events are measured on it. Tests replace its source so that time moves
// only when they say so; no test sleeps.
//
// Threads: any thread; the source is replaced only while no other thread reads the clock.

// A replacement clock: read(context) returns seconds since the engine's start. The context lets an
// object serve as the clock; whoever installs a source keeps it alive while it is installed.
struct EngineClockSource
{
    double (*read)(void* context) = nullptr;
    void* context = nullptr;
};

double GetTimeSinceStartup();

// Null restores the platform clock. Returns the source that was installed before.
const EngineClockSource* SetEngineClockSource(const EngineClockSource* source);
