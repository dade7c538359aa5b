#pragma once
// The statistics table XR plug-ins find in the plug-in interface registry. Every entry makes the
// statistics object first when it is missing. Registered at start; the table is constant.
#include "Modules/XR/Stats/XRStats.h"
#include "Runtime/GfxDevice/PluginInterface.h"

#include <cstdint>

struct XRStatsInterface
{
    // 0.
    int32_t (*RegisterStatsForSubsystem)(uint64_t handle);
    // The stat's index, or all bits set when refused.
    uint32_t (*RegisterStatDefinition)(uint64_t handle, const char* name, uint32_t flags);
    // 0 queued, 1 queue full, 2 invalid index.
    int32_t (*SetStatFloat)(uint32_t index, float value);
    void (*IncrementStatFrame)();
    // 0, or 2 for a handle not registered; the last handle's leaving tears the statistics down.
    int32_t (*UnregisterStatsForSubsystem)(uint64_t handle);
};
inline constexpr PluginInterfaceGUID kXRStatsInterfaceGUID{0xab695a1c94114266ull, 0x0bdb5a1b3f7a54b8ull};

const XRStatsInterface& GetXRStatsInterface();
void RegisterXRStatsInterface();
