#include "Modules/Physics2D/Physics2DModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace Physics2DModuleDetail
{
bool s_Loaded = false;

void Initialize()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
}

void Cleanup()
{
    if (!s_Loaded)
        return;
    s_Loaded = false;
}
} // namespace Physics2DModuleDetail

void RegisterModule_Physics2D()
{
    ModuleDescription module;
    module.name = "Physics2D";
    module.initialize = &Physics2DModuleDetail::Initialize;
    module.cleanup = &Physics2DModuleDetail::Cleanup;
    RegisterModule(module);
}
