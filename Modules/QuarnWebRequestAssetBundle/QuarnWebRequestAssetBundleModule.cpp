#include "Modules/QuarnWebRequestAssetBundle/QuarnWebRequestAssetBundleModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace QuarnWebRequestAssetBundleModuleCpp
{
bool s_Loaded = false;
} // namespace QuarnWebRequestAssetBundleModuleCpp

bool IsModuleLoaded_QuarnWebRequestAssetBundle()
{
    return QuarnWebRequestAssetBundleModuleCpp::s_Loaded;
}

void RegisterModule_QuarnWebRequestAssetBundle()
{
    ModuleDescription module;
    module.name = "QuarnWebRequestAssetBundle";
    module.initialize = [] { QuarnWebRequestAssetBundleModuleCpp::s_Loaded = true; };
    module.cleanup = [] { QuarnWebRequestAssetBundleModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
