#pragma once
// Start and stop of the script runtime. The player starts it once, before the engine starts (so every
// native binding and script module is registered before the first scene), and stops it after the
// engine stopped. Main thread.
//
// Of the runtime's configuration steps, these have nothing to act on in the runtime of this build and
// are no-ops: the unhandled-exception policy, the argument vector, the configuration and data
// directories, the debugger-agent options and the configuration file name.

// The generated lists the start-up runs. They call into libraries above this one (the bindings' natives,
// the script API), so the player installs them before InitializeScriptingRuntime; a null entry is skipped.
struct ScriptingRuntimeLists
{
    void (*registerBindings)();      // every native binding, before the runtime starts
    void (*registerScriptModules)(); // every script module's classes, in dependency order, after it started
};
void SetScriptingRuntimeLists(const ScriptingRuntimeLists& lists);

// Registers the bindings, starts the runtime (false when it cannot create its root domain), registers
// the script modules, starts the profiler hooks and reads the class user-data offset. The lists run on
// the first start of the process only: the runtime keeps its bindings and classes across a shutdown.
bool InitializeScriptingRuntime(const char* configDirectory, const char* dataDirectory, int argumentCount,
                                const char* const* arguments);
// Makes engine code's index-out-of-range reports (Runtime/Math/IndexOutOfRangeHook.h) raise
// System.IndexOutOfRangeException inside a native that script code called, and log elsewhere.
// InitializeScriptingRuntime does it; CleanupScriptingRuntime restores the logging default.
void InstallScriptingIndexOutOfRangeRaiser();
// Raises the global callbacks' beforeDomainUnload while the runtime still runs (only when it runs, so
// once per stop), then unhooks the log's stack-trace provider, shuts the runtime down and stops the
// profiler hooks.
void CleanupScriptingRuntime();
