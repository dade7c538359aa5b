#include "Runtime/Jobs/JobsModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace JobsModuleCpp
{
bool s_Loaded = false;
} // namespace JobsModuleCpp

bool IsModuleLoaded_Jobs()
{
    return JobsModuleCpp::s_Loaded;
}

void RegisterModule_Jobs()
{
    ModuleDescription module;
    module.name = "Jobs";
    module.initialize = [] { JobsModuleCpp::s_Loaded = true; };
    module.cleanup = [] { JobsModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
