#include "Modules/QuarnAnalytics/QuarnAnalyticsModule.h"

#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/ConfigTreeRead.h"
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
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
    // The configuration-tree reader's table follows the script runtime's loads; the session follows
    // the engine's notifications from the start, and the service follows the session; the flag keeps a
    // repeated initialise or clean-up from doing it twice.
    module.initialize = [] {
        if (QuarnAnalyticsModuleCpp::s_Loaded)
            return;
        QuarnAnalyticsModuleCpp::s_Loaded = true;
        QuarnEngine::Analytics::RegisterConfigTreeTransfer();
        CreateSessionService();
        QuarnEngine::Analytics::CreateAnalyticsService();
    };
    module.cleanup = [] {
        if (!QuarnAnalyticsModuleCpp::s_Loaded)
            return;
        QuarnAnalyticsModuleCpp::s_Loaded = false;
        QuarnEngine::Analytics::DestroyAnalyticsService();
        DestroySessionService();
        QuarnEngine::Analytics::UnregisterConfigTreeTransfer();
    };
    RegisterModule(module);
}
