#pragma once
// The script runtime's profiler hooks: a shutdown callback and a garbage-collection event callback
// handed to the runtime, with the small state they share. The runtime of this build offers no
// profiler hooks, so the callbacks are never called; the state exists between Initialize and Cleanup.
// Main thread, during runtime start-up and shutdown.
namespace ScriptingProfiler
{
// Creates the state once; a second call does nothing.
void Initialize();
void Cleanup();
bool IsInitialized();
} // namespace ScriptingProfiler
