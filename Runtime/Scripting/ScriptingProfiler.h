#pragma once
// The script runtime's profiler hooks: a shutdown callback and a garbage-collection event callback
// handed to the runtime, with the small state they share. The runtime of this build offers no
// profiler hooks, so the callbacks are never called; the state exists between Initialize and Cleanup.
// Main thread, during runtime start-up and shutdown.
#include <cstdint>

struct ProfilerMarker;

namespace ScriptingProfiler
{
// Creates the state once; a second call does nothing.
void Initialize();
void Cleanup();
bool IsInitialized();

// The "GC.Collect" marker (garbage-collection category): a collection event of the runtime begins
// (event 6) and ends (event 9) its sample.
void RegisterMarkers(); // once; before the profiler manager starts, which then registers it
const ProfilerMarker& GetGCCollectMarker();
void OnGCEvent(int32_t event);
} // namespace ScriptingProfiler
