/*
 * Ties the DSP graph code to the engine's start and stop. RegisterModule_DSPGraph gives the
 * registry Initialize and Cleanup, which set up and take down the hook manager and the published
 * interface in opposite order, with s_Loaded guarding both.
 */
#include "Modules/DSPGraph/DSPGraphModule.h"

#include "Modules/DSPGraph/Public/AudioJobCall.h"
#include "Modules/DSPGraph/Public/AudioOutputHookManager.h"
#include "Modules/DSPGraph/Public/DSPGraph.h"
#include "Runtime/Scripting/IDSPGraph.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace DSPGraphModuleCpp
{
bool s_Loaded = false;

class ModuleInterface final : public IDSPGraph
{
public:
    // Returns false, with nothing freed, for memory that is not on the running job's list on this
    // thread.
    bool FreeAudioKernelMemory(void* memory) override { return FreeAudioJobMemoryInContext(memory); }
};
ModuleInterface s_Interface;

void Initialize()
{
    if (s_Loaded)
        return;
    CreateAudioOutputHookManager();
    SetDSPGraphModule(&s_Interface);
    s_Loaded = true;
}

void Cleanup()
{
    if (!s_Loaded)
        return;
    // Withdrawn first, so that nobody is handed the interface while the graphs and the manager go
    // away.
    SetDSPGraphModule(nullptr);
    // Graphs first: their clear runs before the manager that would clear them at a teardown goes.
    DSPGraphFactory::Destroy();
    DestroyAudioOutputHookManager();
    s_Loaded = false;
}
} // namespace DSPGraphModuleCpp

bool IsModuleLoaded_DSPGraph()
{
    return DSPGraphModuleCpp::s_Loaded;
}

void RegisterModule_DSPGraph()
{
    ModuleDescription module;
    module.name = "DSPGraph";
    module.initialize = &DSPGraphModuleCpp::Initialize;
    module.cleanup = &DSPGraphModuleCpp::Cleanup;
    RegisterModule(module);
}
