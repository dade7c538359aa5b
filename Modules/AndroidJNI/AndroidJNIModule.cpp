/*
 * Registers the module under its name with two callbacks, one setting and one clearing the loaded
 * flag that IsModuleLoaded_AndroidJNI reads.
 */
#include "Modules/AndroidJNI/AndroidJNIModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace AndroidJNIModuleCpp
{
bool s_Loaded = false;
} // namespace AndroidJNIModuleCpp

bool IsModuleLoaded_AndroidJNI()
{
    return AndroidJNIModuleCpp::s_Loaded;
}

void RegisterModule_AndroidJNI()
{
    ModuleDescription module;
    module.name = "AndroidJNI";
    module.initialize = [] { AndroidJNIModuleCpp::s_Loaded = true; };
    module.cleanup = [] { AndroidJNIModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
