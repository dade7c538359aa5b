#include "Modules/JSONSerialize/JSONSerializeModule.h"

#include "Modules/JSONSerialize/Public/JSONReadCommands.h"
#include "Modules/JSONSerialize/Public/JSONWriteCommands.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace JSONSerializeModuleCpp
{
bool s_Loaded = false;

// The script-field tables of the module's transfer kinds, built once the script classes are loaded.
void OnScriptingLoaded()
{
    RegisterJSONReadTraits();
    RegisterJSONWriteTraits(); // its lists follow the reading ones
}

void Initialize()
{
    s_Loaded = true;
    GlobalCallbacks& global = GetGlobalCallbacks();
    if (!global.didInitializeScripting.IsRegistered(&OnScriptingLoaded))
        global.didInitializeScripting.Register(&OnScriptingLoaded);
    // Scripting already up (a module started late): its announcement has passed.
    if (GetScriptingManagerPtr() != nullptr && GetTransferScriptingTraits(kTransferKindStreamedBinaryRead) != nullptr)
        OnScriptingLoaded();
}

void Cleanup()
{
    s_Loaded = false;
    GetGlobalCallbacks().didInitializeScripting.Unregister(&OnScriptingLoaded);
    UnregisterJSONReadTraits();
    UnregisterJSONWriteTraits();
}
} // namespace JSONSerializeModuleCpp

bool IsModuleLoaded_JSONSerialize()
{
    return JSONSerializeModuleCpp::s_Loaded;
}

void RegisterModule_JSONSerialize()
{
    ModuleDescription module;
    module.name = "JSONSerialize";
    module.initialize = &JSONSerializeModuleCpp::Initialize;
    module.cleanup = &JSONSerializeModuleCpp::Cleanup;
    RegisterModule(module);
}
