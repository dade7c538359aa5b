// The natives of the script class QuarnEngine.Application: what the player was built with, its identity,
// folders and platform, the system's language and network, URLs, the target frame rate, and the
// forwarding of log entries to the script side's log events. Main thread, except the forwarder (any
// thread that logs).
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "PlatformDependent/PlatformServices/BundleInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Utilities/BuildVersion.h"
#include "Runtime/Utilities/TargetFrameRate.h"

#include <sys/stat.h>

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

// The folder where the application keeps what it saves; empty when it is not a folder that exists (the
// platform layer could not make it).
core::string PersistentDataPath()
{
    const char* documents = DocumentsFolderPath();
    struct stat info;
    if (documents == nullptr || documents[0] == '\0' || stat(documents, &info) != 0 || !S_ISDIR(info.st_mode))
        return core::string();
    core::string path(documents);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Hands one log entry to the script side's log events. Only threads the script runtime knows may run
// script code; others' entries are not forwarded. A handler's exception is logged without reaching the
// log callbacks again.
void ForwardLogMessageToScripts(const LogEntry& entry, LogType type, bool onMainThread)
{
    if (GetLoadedCoreScriptingClasses() == nullptr || !ScriptingThreadIsAttached())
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
// The bare version ("1.0.0f1"): script code compares and parses it, so the build's revision is left out.
ScriptingStringPtr get_quarnVersion()
{
    return ScriptingStringNew(GetEngineVersion());
}

ScriptingStringPtr get_productName()
{
    return ScriptingStringNew(ApplicationBindingsCpp::SettingsText(&PlayerSettings::productName));
}

// The bundle's own version first; the player settings' when the bundle has none.
ScriptingStringPtr get_version()
{
    const core::string version = GetApplicationVersion(ApplicationBindingsCpp::SettingsText(&PlayerSettings::bundleVersion));
    return ScriptingStringNew(version.c_str());
}

ScriptingStringPtr get_identifier()
{
    return ScriptingStringNew(GetBundleIdentifier().c_str());
}

ScriptingStringPtr get_persistentDataPath()
{
    return ScriptingStringNew(ApplicationBindingsCpp::PersistentDataPath().c_str());
}

bool get_isPlaying()
{
    return IsPlaying();
}

int32_t get_targetFrameRate()
{
    return GetTargetFrameRate();
}

// Any value is kept as given; the display link reads 0 and below as its fallback rate.
void set_targetFrameRate(int32_t value)
{
    SetTargetFrameRate(value);
}

int32_t get_systemLanguage()
{
    return GetSystemLanguage();
}

// Asked afresh each time: the network comes and goes.
int32_t get_internetReachability()
{
    return GetInternetReachability();
}

// The text goes to the platform layer unchecked, as the device takes it; a null URL is the empty one.
void OpenURL(ScriptingStringPtr url)
{
    const core::string text = url != nullptr ? ScriptingStringToCoreString(url) : core::string();
    ::OpenURL(text.c_str(), text.size());
}

ScriptingStringPtr get_dataPath()
{
    return ScriptingStringNew(ApplicationBindingsCpp::DataPath().c_str());
}

ScriptingStringPtr get_streamingAssetsPath()
{
    return ScriptingStringNew((ApplicationBindingsCpp::DataPath() + "/Raw").c_str());
}

// The handheld player's platform code, unless a test set another.
int32_t get_platform()
{
    return GetScriptPlatform();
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
