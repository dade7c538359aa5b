#include "Modules/JSONSerialize/JSONSerializeModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

void RegisterJSONSerializeModule()
{
    ModuleDescription module;
    module.name = "JSONSerialize";
    RegisterModule(module);
}
