#pragma once
// The process-wide record of engine-wide event callback arrays. Constant-initialised (zeroed)
// before any code runs and never destroyed, so static initialisers may register into it.
// Each array is changed on the main thread; see each member for where it is invoked.
#include "Runtime/Core/Callbacks/CallbackArray.h"

#include <cstdint>

struct LogEntry;
class GenericSlowGarbageCollector;
enum class LogType : int32_t;

// (entry, its log type, whether the reporting thread is the main thread).
using LogEntryCallbackArray = CallbackArray<const LogEntry&, LogType, bool>;

struct GlobalCallbacks
{
    // Runs on the main thread just before the script domain unloads.
    CallbackArray<> beforeDomainUnload;
    // Drops the layouts the serialization caches hold (generated type trees, per-class transfer
    // data). Fired on the main thread before script classes can go away and while no transfer runs.
    CallbackArray<> clearSerializationCaches;
    // Every log entry written with sendToCallbacks, at nesting depth 1; invoked on the reporting
    // thread, so callbacks must do their own synchronisation.
    LogEntryCallbackArray logEntry;
    // Fired on the main thread at the end of every time reset of the time manager (its
    // construction and the player's first scene): frame time and counters are 0 again.
    CallbackArray<> afterTimeReset;
    // The unused-asset collection's root marking, on the main thread: members mark what they keep
    // through the collector's MarkInstanceID.
    CallbackArray<GenericSlowGarbageCollector&> unusedAssetsMarkRoots;
};

GlobalCallbacks& GetGlobalCallbacks();
