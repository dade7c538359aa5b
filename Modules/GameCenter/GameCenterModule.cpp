#include "Modules/GameCenter/GameCenterModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace GameCenterModuleCpp
{
bool s_Loaded = false;
} // namespace GameCenterModuleCpp

bool IsModuleLoaded_GameCenter()
{
    return GameCenterModuleCpp::s_Loaded;
}

void RegisterModule_GameCenter()
{
    ModuleDescription module;
    module.name = "GameCenter";
    module.initialize = [] { GameCenterModuleCpp::s_Loaded = true; };
    module.cleanup = [] { GameCenterModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
