// The natives of the script class QuarnEngine.Application: what the player was built with, its folders
// and platform, and the forwarding of log entries to the script side's log events. Main thread, except
// the forwarder (any thread that logs).
#include "Generated/CoreScriptingClasses.h"
#include "Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/ScriptingBackend/ScriptingDomain.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"
#include "Runtime/Utilities/BuildVersion.h"

namespace ApplicationBindingsCpp
{
// Empty before the player settings are loaded.
const char* SettingsText(const core::string PlayerSettings::*field)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? (settings->*field).c_str() : "";
}

// The bundle's data folder; the streaming assets ship inside it, in "Raw".
core::string DataPath()
{
    return core::string(ApplicationBundlePath()) + "/Data";
}

// Hands one log entry to the script side's log events. Only threads the script runtime knows may run
// script code; others' entries are not forwarded. A handler's exception is logged without reaching the
// log callbacks again.
void ForwardLogMessageToScripts(const LogEntry& entry, LogType type, bool onMainThread)
{
    if (GetCoreScriptingClasses() == nullptr || !ScriptingThreadIsAttached())
        return;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::QuarnEngine::ApplicationProxy::CallLogCallback(entry.message != nullptr ? entry.message : "",
                                                              entry.stackTrace != nullptr ? entry.stackTrace : "",
                                                              static_cast<int32_t>(type), onMainThread, &exception);
    if (exception != nullptr)
        ScriptingLogException(exception, 0, nullptr, false);
}
} // namespace ApplicationBindingsCpp

namespace ApplicationBindings
{
ScriptingStringPtr get_quarnVersion()
{
    return ScriptingStringNew(GetBuildVersion());
}

ScriptingStringPtr get_productName()
{
    return ScriptingStringNew(ApplicationBindingsCpp::SettingsText(&PlayerSettings::productName));
}

ScriptingStringPtr get_version()
{
    return ScriptingStringNew(ApplicationBindingsCpp::SettingsText(&PlayerSettings::bundleVersion));
}

ScriptingStringPtr get_dataPath()
{
    return ScriptingStringNew(ApplicationBindingsCpp::DataPath().c_str());
}

ScriptingStringPtr get_streamingAssetsPath()
{
    return ScriptingStringNew((ApplicationBindingsCpp::DataPath() + "/Raw").c_str());
}

// The handheld player's platform code, on every call.
int32_t get_platform()
{
    return 8;
}

// The player always stops in the background on this platform; the value is dropped.
void set_runInBackground(bool)
{
}

// The forwarder is registered at most once; false removes it.
void SetLogCallbackDefined(bool defined)
{
    LogEntryCallbackArray& callbacks = GetGlobalCallbacks().logEntry;
    if (!defined)
    {
        callbacks.Unregister(&ApplicationBindingsCpp::ForwardLogMessageToScripts);
        return;
    }
    if (!callbacks.IsRegistered(&ApplicationBindingsCpp::ForwardLogMessageToScripts))
        callbacks.Register(&ApplicationBindingsCpp::ForwardLogMessageToScripts);
}
} // namespace ApplicationBindings
