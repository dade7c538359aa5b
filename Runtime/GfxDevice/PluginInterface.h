#pragma once
// The tables native plugins reach the engine through, each a table of plain functions under a
// 128-bit identifier, handed out by one process-wide registry; and the graphics interface the
// engine registers there: device-event callbacks, the renderer kind and plugin event IDs. The
// registry exists before any engine object (it is made on its first use) and owns no table.
//
// Threads: tables are added from the main thread and found from any; event IDs are reserved with
// an atomic add; device events run on the thread that owns the device.
#include <cstddef>
#include <cstdint>

struct ProfilerMarker;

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

// What a category-created callback receives: the engine's category and its colour and name.
struct PluginProfilerCategoryDesc
{
    uint16_t id = 0;
    uint16_t flags = 0;
    uint32_t color = 0;
    const char* name = nullptr;
};
using PluginCategoryCreatedCallback = void (*)(const PluginProfilerCategoryDesc* desc, void* userData);
using PluginMarkerCreatedCallback = void (*)(const ProfilerMarker* marker, void* userData);
using PluginMarkerEventCallback = void (*)(const ProfilerMarker* marker, uint16_t eventType, uint16_t metadataCount,
                                           const void* metadata, void* userData);
using PluginFrameCallback = void (*)(void* userData);
struct PluginThreadDesc;
using PluginThreadCreatedCallback = void (*)(const PluginThreadDesc* desc, void* userData);

// Every function answers 0 on success and -1 on failure (no profiler, no free slot, nothing found).
struct PluginProfilerCallbacksInterface
{
    int32_t (*AddCategoryCreatedCallback)(PluginCategoryCreatedCallback callback, void* userData);
    int32_t (*RemoveCategoryCreatedCallback)(PluginCategoryCreatedCallback callback, void* userData);
    int32_t (*AddMarkerCreatedCallback)(PluginMarkerCreatedCallback callback, void* userData);
    // Also 0 when the pair was not registered.
    int32_t (*RemoveMarkerCreatedCallback)(PluginMarkerCreatedCallback callback, void* userData);
    int32_t (*AddMarkerEventCallback)(const ProfilerMarker* marker, PluginMarkerEventCallback callback, void* userData);
    // A null marker removes every match on every marker; a given one only its first. A null userData
    // matches any.
    int32_t (*RemoveMarkerEventCallback)(const ProfilerMarker* marker, PluginMarkerEventCallback callback,
                                         void* userData);
    int32_t (*AddFrameCallback)(PluginFrameCallback callback, void* userData);
    int32_t (*RemoveFrameCallback)(PluginFrameCallback callback, void* userData);
    // The engine keeps no registry of threads: both answer -1.
    int32_t (*AddThreadCreatedCallback)(PluginThreadCreatedCallback callback, void* userData);
    int32_t (*RemoveThreadCreatedCallback)(PluginThreadCreatedCallback callback, void* userData);
};
struct PluginProfilerCallbacksInterfaceV2 : PluginProfilerCallbacksInterface
{
    int32_t (*Reserved1)(void* a, void* b);
    int32_t (*Reserved2)(void* a, void* b);
};

constexpr PluginInterfaceGUID kPluginProfilerCallbacksInterfaceGUID{0x572FDB38CE3C4B1Full, 0xA6071A9A7C4F52D8ull};
constexpr PluginInterfaceGUID kPluginProfilerCallbacksInterfaceV2GUID{0x5DEB59E88F2D4571ull, 0x81E8583069A5E33Cull};
constexpr int32_t kPluginCategoryCallbackSlots = 4;
constexpr int32_t kPluginMarkerCreatedCallbackLimit = 4;

PluginInterfaceRegistry* GetPluginInterfaceRegistry();
// The registry's start-up adds both versions of the profiler callbacks interface through this.
void AddPluginProfilerCallbacksInterfaces(PluginInterfaceRegistry& registry);
// The profiler callbacks' frame step: marker-event records removed two frames ago are freed.
// The profiler's frame callbacks run it; tests call it to stand for frames.
void RunPluginProfilerFrameStep();
size_t GetRetiredPluginMarkerEventRecordCount();

// The device layer's dispatch of device events to the plugins' callbacks; an initialisation
// (event 0) records the renderer kind first.
void SendGfxDeviceEventToPluginCallbacks(int32_t renderer, int32_t eventType);
