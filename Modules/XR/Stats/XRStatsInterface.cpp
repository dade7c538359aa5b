/*
 * Puts plain function pointers in front of the statistics object: the entries forward to it,
 * turning its result enum into integers for plug-ins, and the plug-in registry gets the table
 * under its GUID.
 */
#include "Modules/XR/Stats/XRStatsInterface.h"

namespace XRStatsInterfaceCpp
{
int32_t RegisterStatsForSubsystem(uint64_t handle)
{
    return static_cast<int32_t>(GetXRStats().RegisterStatsForSubsystem(handle));
}

uint32_t RegisterStatDefinition(uint64_t handle, const char* name, uint32_t flags)
{
    return GetXRStats().RegisterStatDefinition(handle, name, flags);
}

int32_t SetStatFloat(uint32_t index, float value)
{
    return static_cast<int32_t>(GetXRStats().SetStatFloat(index, value));
}

void IncrementStatFrame()
{
    GetXRStats();
    IncrementXRStatsThreadFrame();
}

int32_t UnregisterStatsForSubsystem(uint64_t handle)
{
    XRStats& stats = GetXRStats();
    const XRStatsResult result = stats.UnregisterStatsForSubsystem(handle);
    // Only a successful removal that empties the statistics tears them down, so a refused handle
    // leaves them standing. The result was copied beforehand, since stats must not be used after
    // the teardown.
    if (result == XRStatsResult::Success && stats.IsEmpty())
        TeardownXRStats();
    return static_cast<int32_t>(result);
}

const XRStatsInterface s_Interface{&RegisterStatsForSubsystem, &RegisterStatDefinition, &SetStatFloat,
                                   &IncrementStatFrame, &UnregisterStatsForSubsystem};
} // namespace XRStatsInterfaceCpp

const XRStatsInterface& GetXRStatsInterface()
{
    return XRStatsInterfaceCpp::s_Interface;
}

void RegisterXRStatsInterface()
{
    GetPluginInterfaceRegistry()->AddInterface(kXRStatsInterfaceGUID,
                                               const_cast<XRStatsInterface*>(&XRStatsInterfaceCpp::s_Interface));
}
