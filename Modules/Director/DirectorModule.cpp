/*
 * Registers the module under the name "Director" with two callbacks that set and clear one flag,
 * which IsModuleLoaded_Director reads back.
 */
#include "Modules/Director/DirectorModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace DirectorModuleCpp
{
bool s_Loaded = false;
} // namespace DirectorModuleCpp

bool IsModuleLoaded_Director()
{
    return DirectorModuleCpp::s_Loaded;
}

void RegisterModule_Director()
{
    ModuleDescription module;
    module.name = "Director";
    module.initialize = [] { DirectorModuleCpp::s_Loaded = true; };
    module.cleanup = [] { DirectorModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
