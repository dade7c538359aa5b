#include "Modules/JSONSerialize/JSONSerializeModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace JSONSerializeModuleCpp
{
// The module's start-up work has no counterpart here; the flag keeps the callbacks' shape.
bool s_Loaded = false;
} // namespace JSONSerializeModuleCpp

bool IsModuleLoaded_JSONSerialize()
{
    return JSONSerializeModuleCpp::s_Loaded;
}

void RegisterModule_JSONSerialize()
{
    ModuleDescription module;
    module.name = "JSONSerialize";
    module.initialize = [] { JSONSerializeModuleCpp::s_Loaded = true; };
    module.cleanup = [] { JSONSerializeModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
