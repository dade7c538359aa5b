#pragma once
// QuarnEngine.Application: what game code asks about and steers in the running application (quitting,
// platform, folders, versions) and its application-wide events. The log events hear the engine's log
// entries once a handler is added (the engine then forwards every entry); main-thread handlers hear
// only entries of the main thread, any-thread handlers every entry, on the thread that logged it.
// `quitting` is raised when the player shuts down; `wantsToQuit` handlers may refuse the quit.
// Main thread, except the log events and the quitting accessors (any thread).
#include "ScriptAPI/Debug.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class RuntimePlatform : int32_t
{
    IPhonePlayer = 8,
};

class Application final : public System::Object
{
    SCRIPT_CLASS(Application, System::Object)

public:
    using LogCallback = System::Action<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>, LogType>;
    using LowMemoryCallback = System::Action<>;

    static void Quit();
    static void Quit(int32_t exitCode);
    static RuntimePlatform get_platform();
    static bool get_isEditor() { return false; }
    static bool get_isMobilePlatform();
    static void set_runInBackground(bool value);
    static ScriptRuntime::Ref<System::String> get_dataPath();
    static ScriptRuntime::Ref<System::String> get_streamingAssetsPath();
    static ScriptRuntime::Ref<System::String> get_quarnVersion();
    static ScriptRuntime::Ref<System::String> get_version();
    static ScriptRuntime::Ref<System::String> get_productName();

    static void add_logMessageReceived(ScriptRuntime::Ref<LogCallback> handler);
    static void remove_logMessageReceived(ScriptRuntime::Ref<LogCallback> handler);
    static void add_logMessageReceivedAnyThread(ScriptRuntime::Ref<LogCallback> handler);
    static void remove_logMessageReceivedAnyThread(ScriptRuntime::Ref<LogCallback> handler);
    static void add_quitting(ScriptRuntime::Ref<System::Action<>> handler);
    static void remove_quitting(ScriptRuntime::Ref<System::Action<>> handler);
    static void add_wantsToQuit(ScriptRuntime::Ref<System::Func<bool()>> handler);
    static void remove_wantsToQuit(ScriptRuntime::Ref<System::Func<bool()>> handler);

    static inline ScriptRuntime::Ref<LowMemoryCallback> lowMemory;
    static inline ScriptRuntime::Ref<LogCallback> logMessageReceived;
    static inline ScriptRuntime::Ref<LogCallback> logMessageReceivedAnyThread;
    static inline ScriptRuntime::Ref<System::Action<bool>> focusChanged;
    static inline ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<System::String>>> deepLinkActivated;
    static inline ScriptRuntime::Ref<System::Func<bool()>> wantsToQuit;
    static inline ScriptRuntime::Ref<System::Action<>> quitting;

private:
    static void SetLogCallbackDefined(bool defined);
    // Called by the engine by name.
    static void CallLogCallback(ScriptRuntime::Ref<System::String> logString, ScriptRuntime::Ref<System::String> stackTrace,
                                LogType type, bool invokedOnMainThread);
    static void CallLowMemory();
    static void InvokeFocusChanged(bool focus);
    static void InvokeDeepLinkActivated(ScriptRuntime::Ref<System::String> url);
    static bool Internal_ApplicationWantsToQuit();
    static void Internal_ApplicationQuit();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::RuntimePlatform)
