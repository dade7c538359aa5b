/*
 * Registers a module whose initialise and clean-up functions forward to
 * TerrainRegistrations::Start and Stop, and whose loaded state is read from there instead of being
 * kept here.
 */
#include "Modules/Terrain/TerrainModule.h"

#include "Modules/Terrain/Public/TerrainRegistrations.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace
{
void Initialize()
{
    TerrainRegistrations::Start();
}

void Cleanup()
{
    TerrainRegistrations::Stop();
}
} // namespace

bool IsModuleLoaded_Terrain()
{
    return TerrainRegistrations::IsStarted();
}

void RegisterModule_Terrain()
{
    ModuleDescription module;
    module.name = "Terrain";
    module.initialize = &Initialize;
    module.cleanup = &Cleanup;
    RegisterModule(module);
}
