#include "Modules/Animation/AnimationModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace AnimationModuleDetail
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
} // namespace AnimationModuleDetail

void RegisterModule_Animation()
{
    ModuleDescription module;
    module.name = "Animation";
    module.initialize = &AnimationModuleDetail::Initialize;
    module.cleanup = &AnimationModuleDetail::Cleanup;
    RegisterModule(module);
}
