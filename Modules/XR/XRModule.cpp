/*
 * Calls the registration function of each XR part in one fixed order, then hooks the statistics
 * teardown into the global clean-up registry.
 */
#include "Modules/XR/XRModule.h"

#include "Modules/XR/PreInit/XRPlayerLoopCallbacks.h"
#include "Modules/XR/PreInit/XRPreInit.h"
#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Modules/XR/Subsystems/Input/XRInputStatics.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRSubsystemDescriptors.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace XRModuleCpp
{
InitCleanupNode s_StatsCleanupNode;

void CleanupStats(void*)
{
    TeardownXRStats();
}
} // namespace XRModuleCpp

void RegisterXRModuleStatics()
{
    using namespace XRModuleCpp;
    // Called for its side effect: the first call creates the markers, so later callers only fetch
    // them.
    GetXRProfilerMarkers();
    RegisterXRPlayerLoopCallbacksStatic();
    RegisterXRSubsystemManagerStatics();
    RegisterXRPreInitStatic();
    RegisterXRInputStatics();
    RegisterXRTraceStatic();
    RegisterXRStatsInterface();
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    // A repeated call finds the node present and doesn't add it twice.
    if (!registry.Contains(s_StatsCleanupNode))
        registry.AddNode(s_StatsCleanupNode, nullptr, &CleanupStats, InitCleanupRegistry::kDefaultOrder, nullptr);
}
