#include "Modules/Physics/PhysicsModule.h"

#include "Modules/Physics/PhysXContext.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace PhysicsModuleCpp
{
bool s_Loaded = false;
} // namespace PhysicsModuleCpp

void StartPhysicsModule()
{
    PhysicsModuleCpp::s_Loaded = true;
}

void StopPhysicsModule()
{
    PhysicsModuleCpp::s_Loaded = false;
}

bool IsPhysicsModuleLoaded()
{
    return PhysicsModuleCpp::s_Loaded;
}

void RegisterModule_Physics()
{
    RegisterPhysicsStatics();
    ModuleDescription module;
    module.name = "Physics";
    module.initialize = &StartPhysicsModule;
    module.cleanup = &StopPhysicsModule;
    RegisterModule(module);
}
