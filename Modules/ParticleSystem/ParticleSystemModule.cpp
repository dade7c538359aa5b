#include "Modules/ParticleSystem/ParticleSystemModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace ParticleSystemModuleCpp
{
// The module's start-up work has no counterpart here; the flag keeps the callbacks' shape.
bool s_Loaded = false;
} // namespace ParticleSystemModuleCpp

bool IsModuleLoaded_ParticleSystem()
{
    return ParticleSystemModuleCpp::s_Loaded;
}

void RegisterModule_ParticleSystem()
{
    ModuleDescription module;
    module.name = "ParticleSystem";
    module.initialize = [] { ParticleSystemModuleCpp::s_Loaded = true; };
    module.cleanup = [] { ParticleSystemModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
