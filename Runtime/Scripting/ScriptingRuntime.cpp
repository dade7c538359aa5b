#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Logging/StackTraceProvider.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/ScriptingBackend/ScriptingClass.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace ScriptingRuntimeCpp
{
ScriptingRuntimeLists s_Lists{};
bool s_BindingsRegistered = false;
bool s_ScriptModulesRegistered = false;
} // namespace ScriptingRuntimeCpp

void SetScriptingRuntimeLists(const ScriptingRuntimeLists& lists)
{
    ScriptingRuntimeCpp::s_Lists = lists;
}

bool InitializeScriptingRuntime(const char* configDirectory, const char* dataDirectory, int argumentCount,
                                const char* const* arguments)
{
    using namespace ScriptingRuntimeCpp;
    // The runtime has no configuration, argument or debugger-agent entry: these steps are no-ops.
    static_cast<void>(configDirectory);
    static_cast<void>(dataDirectory);
    static_cast<void>(argumentCount);
    static_cast<void>(arguments);

    if (!s_BindingsRegistered)
    {
        s_BindingsRegistered = true;
        if (s_Lists.registerBindings != nullptr)
            s_Lists.registerBindings();
    }
    if (!ScriptRuntime::Initialize())
        return false;
    if (!s_ScriptModulesRegistered)
    {
        s_ScriptModulesRegistered = true;
        if (s_Lists.registerScriptModules != nullptr)
            s_Lists.registerScriptModules();
    }
    ScriptingProfiler::Initialize();
    ScriptingInitializeClassUserDataOffset();
    return true;
}

void CleanupScriptingRuntime()
{
    SetStackTraceProvider(nullptr);
    ScriptRuntime::Shutdown();
    ScriptingProfiler::Cleanup();
}
