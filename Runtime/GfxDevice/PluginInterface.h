#pragma once
// The tables native plugins reach the engine through, each a table of plain functions under a
// 128-bit identifier, handed out by one process-wide registry; and the graphics interface the
// engine registers there: device-event callbacks, the renderer kind and plugin event IDs. The
// registry exists before any engine object (it is made on its first use) and owns no table.
//
// Threads: tables are added from the main thread and found from any; event IDs are reserved with
// an atomic add; device events run on the thread that owns the device.
#include <cstdint>

struct PluginInterfaceGUID
{
    uint64_t high = 0;
    uint64_t low = 0;
    friend bool operator==(const PluginInterfaceGUID&, const PluginInterfaceGUID&) = default;
    friend bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b)
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
};

struct PluginInterfaceRegistry
{
    void* (*FindInterface)(PluginInterfaceGUID guid);
    // An identifier already present keeps its first table.
    void (*AddInterface)(PluginInterfaceGUID guid, void* table);
    void* (*FindInterfaceByParts)(uint64_t high, uint64_t low);
    void (*AddInterfaceByParts)(uint64_t high, uint64_t low, void* table);
};

using PluginDeviceEventCallback = void (*)(int32_t eventType);

struct PluginGraphicsInterface
{
    // The renderer kind of the device most recently initialised (4 before any).
    int32_t (*GetRendererKind)();
    void (*AddDeviceEventCallback)(PluginDeviceEventCallback callback);
    void (*RemoveDeviceEventCallback)(PluginDeviceEventCallback callback);
    // Adds count to the plugins' event-ID counter (11 at start) and returns its new value.
    int32_t (*ReserveEventIds)(int32_t count);
};

constexpr PluginInterfaceGUID kPluginGraphicsInterfaceGUID{0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

PluginInterfaceRegistry* GetPluginInterfaceRegistry();

// The device layer's dispatch of device events to the plugins' callbacks; an initialisation
// (event 0) records the renderer kind first.
void SendGfxDeviceEventToPluginCallbacks(int32_t renderer, int32_t eventType);
