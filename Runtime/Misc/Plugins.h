#pragma once
// Native plugins: opening native libraries, the table of registered plugins and the dispatch of
// graphics-device events and render events to them.
//
// Threads: LoadPluginLibrary and LookupPluginSymbol from any thread; registrations are guarded by a
// mutex; device events run on the thread that issues them (the graphics worker when threaded).
#include <cstddef>
#include <cstdint>

using PluginEntryFunction = void (*)(void* argument);
using PluginDeviceEventFunction = void (*)(int32_t deviceType, int32_t eventType, void* argument);
using PluginRenderEventFunction = void (*)(int32_t deviceType, int32_t argument);

// One registered plugin's optional functions (null: the plugin lacks it).
struct PluginRecord
{
    const char* name = nullptr;
    PluginEntryFunction entry = nullptr;
    PluginDeviceEventFunction deviceEvent = nullptr;
    PluginRenderEventFunction renderEvent = nullptr;
};

// Opens the library with every symbol bound at once; null when it cannot be opened, with the error
// "Plugins: Couldn't open <path>, error: <loader's text>" when reportErrors is set.
void* LoadPluginLibrary(const char* path, bool reportErrors = true);
// The symbol's address, or null (also for a null handle or name).
void* LookupPluginSymbol(void* library, const char* name);
void UnloadPluginLibrary(void* library);

// Appends a plugin; dispatch follows registration order.
void RegisterPlugin(const PluginRecord& plugin);
// Forgets every plugin (shutdown, tests).
void ClearPlugins();
size_t GetPluginCount();
// Calls the entry function of the plugin at `index` (nothing when absent or out of range).
void InvokePluginEntry(size_t index, void* argument);

// Graphics-device lifecycle events (0 initialise, 1 shutdown, ...): an initialisation remembers the
// device type; then every plugin's device-event function, in registration order.
void SendGfxDeviceEventToPlugins(int32_t deviceType, int32_t eventType, void* argument);
// The device type of the last initialisation event (-1 before any).
int32_t GetLastPluginDeviceType();
// A script's plugin render event: every plugin's render-event function with the last device type;
// nothing while no device was initialised.
void InvokePluginRenderEvent(int32_t argument);
