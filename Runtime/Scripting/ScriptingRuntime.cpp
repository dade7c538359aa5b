#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/StackTraceProvider.h"
#include "Runtime/Math/IndexOutOfRangeHook.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace ScriptingRuntimeCpp
{
ScriptingRuntimeLists s_Lists{};
bool s_BindingsRegistered = false;
bool s_ScriptModulesRegistered = false;

// Engine code that serves the script API (a curve's key by index) reports an index out of range: a
// script caller gets System.IndexOutOfRangeException, while engine code running on its own only logs
// (an exception must never unwind through engine code that no script called).
void RaiseIndexOutOfRangeIntoScripts(const char* message)
{
    if (ScriptRuntime::IsInNativeCall())
        ScriptingRaiseIndexOutOfRangeException("%s", message);
    core::string text("IndexOutOfRangeException: ", kMemString);
    text += message;
    ErrorString(text.c_str());
}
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
    InstallScriptingIndexOutOfRangeRaiser();
    return true;
}

void InstallScriptingIndexOutOfRangeRaiser()
{
    SetIndexOutOfRangeRaiser(&ScriptingRuntimeCpp::RaiseIndexOutOfRangeIntoScripts);
}

void CleanupScriptingRuntime()
{
    // Holders of script objects and classes (the job reflection records' handles) let go while the
    // runtime still answers; a runtime already down has had its notice.
    if (ScriptRuntime::IsInitialized())
        GetGlobalCallbacks().beforeDomainUnload.Invoke();
    SetStackTraceProvider(nullptr);
    SetIndexOutOfRangeRaiser(nullptr);
    ScriptRuntime::Shutdown();
    ScriptingProfiler::Cleanup();
}
