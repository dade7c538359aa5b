/*
 * Gives native plugins a registry of function tables, kept in one map by identifier, and enters
 * the engine's own graphics table there. Device events travel through the global callbacks, where
 * plugins register by way of that table. The renderer kind and the event counter are atomics that
 * the table's functions read or advance.
 */
#include "Runtime/GfxDevice/PluginInterface.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <atomic>
#include <map>

namespace PluginInterfaceCpp
{
// Before any device has been initialised the graphics interface reports this renderer kind.
constexpr int32_t kNoRendererYet = 4;
constexpr int32_t kFirstPluginEventCounter = 11;

std::atomic<int32_t> s_RendererKind{kNoRendererYet};
std::atomic<int32_t> s_EventCounter{kFirstPluginEventCounter};

// Made on first use, so static initialisers of any library may add tables.
std::map<PluginInterfaceGUID, void*>& Tables()
{
    static std::map<PluginInterfaceGUID, void*> s_Tables;
    return s_Tables;
}

void* FindInterface(PluginInterfaceGUID guid)
{
    const auto it = Tables().find(guid);
    return it != Tables().end() ? it->second : nullptr;
}

void AddInterface(PluginInterfaceGUID guid, void* table)
{
    Tables().emplace(guid, table);
}

void* FindInterfaceByParts(uint64_t high, uint64_t low)
{
    return FindInterface(PluginInterfaceGUID{high, low});
}

void AddInterfaceByParts(uint64_t high, uint64_t low, void* table)
{
    AddInterface(PluginInterfaceGUID{high, low}, table);
}

int32_t GetRendererKind()
{
    return s_RendererKind.load(std::memory_order_acquire);
}

void AddDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetGlobalCallbacks().gfxDeviceEvent.Register(callback);
}

void RemoveDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetGlobalCallbacks().gfxDeviceEvent.Unregister(callback);
}

// fetch_add returns the value from before the addition, so count is added again: a first call with
// 3 moves the counter from 11 to 14 and returns 14.
int32_t ReserveEventIds(int32_t count)
{
    return s_EventCounter.fetch_add(count, std::memory_order_seq_cst) + count;
}

PluginGraphicsInterface s_Graphics{&GetRendererKind, &AddDeviceEventCallback, &RemoveDeviceEventCallback,
                                   &ReserveEventIds};

PluginInterfaceRegistry& Registry()
{
    // The start-up tables are added through the local registry, because calling Registry() here
    // would re-enter the initialisation of this same static.
    static PluginInterfaceRegistry s_Registry = [] {
        PluginInterfaceRegistry registry{&FindInterface, &AddInterface, &FindInterfaceByParts, &AddInterfaceByParts};
        AddPluginProfilerCallbacksInterfaces(registry);
        registry.AddInterface(kPluginGraphicsInterfaceGUID, &s_Graphics);
        return registry;
    }();
    return s_Registry;
}
} // namespace PluginInterfaceCpp

PluginInterfaceRegistry* GetPluginInterfaceRegistry()
{
    return &PluginInterfaceCpp::Registry();
}

void SendGfxDeviceEventToPluginCallbacks(int32_t renderer, int32_t eventType)
{
    // Storing before Invoke means a callback that asks for the renderer kind during event 0 sees
    // the new one. Other events ignore the renderer argument.
    if (eventType == 0)
        PluginInterfaceCpp::s_RendererKind.store(renderer, std::memory_order_release);
    GetGlobalCallbacks().gfxDeviceEvent.Invoke(eventType);
}
