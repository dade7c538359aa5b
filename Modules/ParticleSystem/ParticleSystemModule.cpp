#include "Modules/ParticleSystem/ParticleSystemModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

void RegisterParticleSystemModule()
{
    ModuleDescription module;
    module.name = "ParticleSystem";
    RegisterModule(module);
}
