/*
 * Registers the web request module with the engine as a pair of start and stop callbacks. Starting
 * initialises the request manager and installs the script-backed redirect resolver; stopping shuts
 * the manager down and takes the resolver out again. One flag, shared by both callbacks, records
 * which of the two ran last.
 */
#include "Modules/QuarnWebRequest/QuarnWebRequestModule.h"

#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Modules/QuarnWebRequest/ScriptBindings/WebRequestScriptRedirect.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace QuarnWebRequestModuleCpp
{
bool s_Loaded = false;
} // namespace QuarnWebRequestModuleCpp

bool IsModuleLoaded_QuarnWebRequest()
{
    return QuarnWebRequestModuleCpp::s_Loaded;
}

void RegisterModule_QuarnWebRequest()
{
    ModuleDescription module;
    module.name = "QuarnWebRequest";
    module.initialize = [] {
        // A repeated initialise without a clean-up between returns here, so the manager is not
        // initialised twice.
        if (QuarnWebRequestModuleCpp::s_Loaded)
            return;
        QuarnWebRequestModuleCpp::s_Loaded = true;
        QuarnWebRequestManager::Get().Initialise();
        SetWebRequestRedirectResolver(&ResolveWebRequestRedirectThroughScript);
    };
    // Requests still running when the engine stops are aborted, so none waits on a transport.
    module.cleanup = [] {
        if (!QuarnWebRequestModuleCpp::s_Loaded)
            return;
        QuarnWebRequestModuleCpp::s_Loaded = false;
        QuarnWebRequestManager::Get().Shutdown();
        SetWebRequestRedirectResolver(nullptr);
    };
    RegisterModule(module);
}
