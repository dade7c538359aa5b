/*
 * Gives the module registry the functions that build and tear down the particle module, and keeps
 * the shared force field list. Load and Unload are guarded by s_Loaded, so repeated calls do
 * nothing. The list has its own create and destroy calls, independent of loading.
 */
#include "Modules/ParticleSystem/ParticleSystemModule.h"

#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <new>

namespace ParticleSystemModuleCpp
{
bool s_Loaded = false;
ParticlesModule* s_Module = nullptr;
dynamic_array<Component*>* s_ForceFields = nullptr;

void Load()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
    // Raw aligned memory plus placement new means Unload must call the destructor itself and free
    // under the same label.
    void* memory = QUARN_MALLOC_ALIGNED(kMemParticles, sizeof(ParticlesModule), 16);
    s_Module = new (memory) ParticlesModule();
    ParticleSystemPropertyBindings::Create();
}

void Unload()
{
    if (!s_Loaded)
        return;
    s_Loaded = false;
    // Teardown mirrors Load in reverse: the bindings go before the module they were created after.
    ParticleSystemPropertyBindings::Destroy();
    s_Module->~ParticlesModule();
    QUARN_FREE(kMemParticles, s_Module);
    s_Module = nullptr;
}
} // namespace ParticleSystemModuleCpp

void ParticlesModule::SyncAllJobs()
{
    ParticleSystem::SyncAllJobs();
}

ParticlesModule* GetParticlesModule()
{
    return ParticleSystemModuleCpp::s_Module;
}

bool IsModuleLoaded_ParticleSystem()
{
    return ParticleSystemModuleCpp::s_Loaded;
}

void RegisterModule_ParticleSystem()
{
    ModuleDescription module;
    module.name = "ParticleSystem";
    module.initialize = &ParticleSystemModuleCpp::Load;
    module.cleanup = &ParticleSystemModuleCpp::Unload;
    RegisterModule(module);
}

dynamic_array<Component*>* GetForceFieldManager()
{
    return ParticleSystemModuleCpp::s_ForceFields;
}

void CreateParticleForceFieldList()
{
    using namespace ParticleSystemModuleCpp;
    if (s_ForceFields == nullptr)
        s_ForceFields = QUARN_NEW_ARGS(dynamic_array<Component*>, kMemParticles, kMemParticles);
}

// Frees only the array of pointers; the components it lists are not deleted.
void DestroyParticleForceFieldList()
{
    using namespace ParticleSystemModuleCpp;
    if (s_ForceFields != nullptr)
        QUARN_DELETE(s_ForceFields, kMemParticles);
    s_ForceFields = nullptr;
}
