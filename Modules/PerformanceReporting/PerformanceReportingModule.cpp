/*
 * Registers the module's initialise and clean-up functions, which create and destroy the
 * performance reporting manager, and keeps a flag so that each takes effect once per load.
 */
#include "Modules/PerformanceReporting/PerformanceReportingModule.h"

#include "Modules/PerformanceReporting/PerformanceReportingManager.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace PerformanceReportingModuleCpp
{
bool s_Loaded = false;
} // namespace PerformanceReportingModuleCpp

bool IsModuleLoaded_PerformanceReporting()
{
    return PerformanceReportingModuleCpp::s_Loaded;
}

void RegisterModule_PerformanceReporting()
{
    ModuleDescription module;
    module.name = "PerformanceReporting";
    // Made after the analytics module, whose service and session it follows.
    module.initialize = [] {
        if (PerformanceReportingModuleCpp::s_Loaded)
            return;
        // Set before the manager is made, so the module already counts as loaded while the hooks
        // are being registered.
        PerformanceReportingModuleCpp::s_Loaded = true;
        QuarnEngine::Analytics::CreatePerformanceReporting();
    };
    module.cleanup = [] {
        if (!PerformanceReportingModuleCpp::s_Loaded)
            return;
        PerformanceReportingModuleCpp::s_Loaded = false;
        QuarnEngine::Analytics::DestroyPerformanceReporting();
    };
    RegisterModule(module);
}
