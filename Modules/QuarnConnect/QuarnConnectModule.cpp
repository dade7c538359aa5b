/*
 * Registers the module's name and two callbacks with the module registry; the callbacks flip the
 * one flag that the loaded query returns.
 */
#include "Modules/QuarnConnect/QuarnConnectModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace QuarnConnectModuleCpp
{
bool s_Loaded = false;
} // namespace QuarnConnectModuleCpp

bool IsModuleLoaded_QuarnConnect()
{
    return QuarnConnectModuleCpp::s_Loaded;
}

void RegisterModule_QuarnConnect()
{
    ModuleDescription module;
    module.name = "QuarnConnect";
    // The flag has static storage, so neither lambda needs a capture.
    module.initialize = [] { QuarnConnectModuleCpp::s_Loaded = true; };
    module.cleanup = [] { QuarnConnectModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
