#include "Modules/UI/UIModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace UIModuleCpp
{
bool s_Loaded = false;
} // namespace UIModuleCpp

bool IsModuleLoaded_UI()
{
    return UIModuleCpp::s_Loaded;
}

void RegisterModule_UI()
{
    ModuleDescription module;
    module.name = "UI";
    module.initialize = [] { UIModuleCpp::s_Loaded = true; };
    module.cleanup = [] { UIModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
