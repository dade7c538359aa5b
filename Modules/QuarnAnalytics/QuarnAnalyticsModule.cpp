#include "Modules/QuarnAnalytics/QuarnAnalyticsModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace QuarnAnalyticsModuleCpp
{
bool s_Loaded = false;
} // namespace QuarnAnalyticsModuleCpp

bool IsModuleLoaded_QuarnAnalytics()
{
    return QuarnAnalyticsModuleCpp::s_Loaded;
}

void RegisterModule_QuarnAnalytics()
{
    ModuleDescription module;
    module.name = "QuarnAnalytics";
    module.initialize = [] { QuarnAnalyticsModuleCpp::s_Loaded = true; };
    module.cleanup = [] { QuarnAnalyticsModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
