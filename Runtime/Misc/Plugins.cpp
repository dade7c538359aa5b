/*
 * Keeps a fixed table of plugin records, calls their functions, and wraps the system's dynamic
 * loader. The mutex covers the table and its count, while callbacks run from copies after it is
 * released. Two atomics carry the last device type and the device's up or down state from device
 * events to render events, which are dropped while no device is up.
 */
#include "Runtime/Misc/Plugins.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <dlfcn.h>

namespace PluginsLocal
{
// Fixed storage: plugins register during start-up, before and after the memory manager's
// lifetime matters, and a game ships a handful at most.
constexpr size_t kMaxPlugins = 64;

Mutex s_Lock;
PluginRecord s_Plugins[kMaxPlugins]; // guarded by s_Lock
size_t s_Count = 0;                  // guarded by s_Lock
std::atomic<int32_t> s_LastDeviceType{-1};
std::atomic<bool> s_DeviceInitialized{false};

// A copy, so a plugin may register others from inside a callback without the lock held.
dynamic_array<PluginRecord> Snapshot()
{
    Mutex::AutoLock lock(s_Lock);
    dynamic_array<PluginRecord> copy(kMemTempAlloc);
    copy.assign(s_Plugins, s_Plugins + s_Count);
    return copy;
}
} // namespace PluginsLocal

void* LoadPluginLibrary(const char* path, bool reportErrors)
{
    // RTLD_NOW makes an unresolved function fail here instead of at its first call.
    void* library = path != nullptr ? dlopen(path, RTLD_NOW) : nullptr;
    if (library == nullptr && reportErrors)
    {
        // dlerror may return null, for instance when a null path kept dlopen from running, so the
        // message has a substitute text.
        const char* why = dlerror();
        ErrorString(Format("Plugins: Couldn't open %s, error: %s", path != nullptr ? path : "(null)",
                           why != nullptr ? why : "no path")
                        .c_str());
    }
    return library;
}

void* LookupPluginSymbol(void* library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return dlsym(library, name);
}

void UnloadPluginLibrary(void* library)
{
    // Closing does not unregister: a record whose functions lie in this library must not be
    // dispatched to afterwards.
    if (library != nullptr)
        dlclose(library);
}

void RegisterPlugin(const PluginRecord& plugin)
{
    Mutex::AutoLock lock(PluginsLocal::s_Lock);
    QUARN_FAIL_RETURN_VOID_IF(
        PluginsLocal::s_Count == PluginsLocal::kMaxPlugins,
        Format("Plugins: too many plugins, '%s' not registered", plugin.name != nullptr ? plugin.name : "").c_str());
    // The record is copied but the name's characters are not, so that string must outlive the
    // registration.
    PluginsLocal::s_Plugins[PluginsLocal::s_Count++] = plugin;
}

void ClearPlugins()
{
    Mutex::AutoLock lock(PluginsLocal::s_Lock);
    // Old records stay in the array past the count, and the next registration overwrites slot 0.
    PluginsLocal::s_Count = 0;
    PluginsLocal::s_LastDeviceType = -1;
    PluginsLocal::s_DeviceInitialized = false;
}

size_t GetPluginCount()
{
    Mutex::AutoLock lock(PluginsLocal::s_Lock);
    return PluginsLocal::s_Count;
}

void InvokePluginEntry(size_t index, void* argument)
{
    // Copied out under the lock and called without it, so the entry function may itself register
    // plugins.
    PluginEntryFunction entry = nullptr;
    {
        Mutex::AutoLock lock(PluginsLocal::s_Lock);
        if (index < PluginsLocal::s_Count)
            entry = PluginsLocal::s_Plugins[index].entry;
    }
    if (entry != nullptr)
        entry(argument);
}

void SendGfxDeviceEventToPlugins(int32_t deviceType, int32_t eventType, void* argument)
{
    // Stored before the callbacks, so they already see the new type, and type before flag, so a
    // thread that sees the flag set also finds the type. Shutdown clears the flag after its
    // callbacks, so render events still pass while they run.
    if (eventType == 0)
    {
        PluginsLocal::s_LastDeviceType = deviceType;
        PluginsLocal::s_DeviceInitialized = true;
    }
    for (const PluginRecord& plugin : PluginsLocal::Snapshot())
        if (plugin.deviceEvent != nullptr)
            plugin.deviceEvent(deviceType, eventType, argument);
    if (eventType == 1)
        PluginsLocal::s_DeviceInitialized = false;
}

int32_t GetLastPluginDeviceType()
{
    return PluginsLocal::s_LastDeviceType;
}

void InvokePluginRenderEvent(int32_t argument)
{
    if (!PluginsLocal::s_DeviceInitialized)
        return;
    for (const PluginRecord& plugin : PluginsLocal::Snapshot())
        if (plugin.renderEvent != nullptr)
            plugin.renderEvent(PluginsLocal::s_LastDeviceType, argument);
}
