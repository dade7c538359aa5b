#include "Modules/Animation/AnimationModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

void RegisterModule_Animation()
{
    // No start-up work yet: the registry itself keeps a repeated entry from initialising twice.
    ModuleDescription module;
    module.name = "Animation";
    RegisterModule(module);
}
