#include "Modules/QuarnWebRequest/QuarnWebRequestModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace QuarnWebRequestModuleCpp
{
bool s_Loaded = false;
} // namespace QuarnWebRequestModuleCpp

bool IsModuleLoaded_QuarnWebRequest()
{
    return QuarnWebRequestModuleCpp::s_Loaded;
}

void RegisterModule_QuarnWebRequest()
{
    ModuleDescription module;
    module.name = "QuarnWebRequest";
    module.initialize = [] { QuarnWebRequestModuleCpp::s_Loaded = true; };
    module.cleanup = [] { QuarnWebRequestModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
