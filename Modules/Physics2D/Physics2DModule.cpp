#include "Modules/Physics2D/Physics2DModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

void RegisterModule_Physics2D()
{
    // No start-up work yet: the registry itself keeps a repeated entry from initialising twice.
    ModuleDescription module;
    module.name = "Physics2D";
    RegisterModule(module);
}
