#pragma once
// QuarnEngine.Application: what game code asks about and steers in the running application (quitting, platform,
// folders, versions, identity, the system's language and network, URLs, the target frame rate) and its application-wide
// events. The log events hear the engine's log entries once a handler is added (the engine then forwards every entry);
// main-thread handlers hear only entries of the main thread, any-thread handlers every entry, on the thread that logged
// it. `quitting` is raised when the player shuts down; `wantsToQuit` handlers may refuse the quit; `lowMemory` and
// `focusChanged` hear the platform's memory warnings and focus changes; the engine runs the before-render list
// (BeforeRenderCallbackList) once per frame through InvokeOnBeforeRender. Main thread, except the log events and the
// quitting accessors (any thread).
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class RuntimePlatform : int32_t
{
    IPhonePlayer = 8,
};

// How the device reaches the internet, as the platform tells it at the moment of asking.
enum class NetworkReachability : int32_t
{
    Unreachable = 0,
    CarrierDataNetwork = 1,
    LocalAreaNetwork = 2,
};

// The device's first preferred language (English language names; script code looks text tables up by
// them).
enum class SystemLanguage : int32_t
{
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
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
    // The player never runs in the editor; tests of editor-only branches set runsInEditorForTests.
    static bool get_isEditor() { return runsInEditorForTests; }
    static bool get_isPlaying();
    static bool get_isMobilePlatform();
    static void set_runInBackground(bool value);
    static ScriptRuntime::Ref<System::String> get_dataPath();
    static ScriptRuntime::Ref<System::String> get_streamingAssetsPath();
    // Where the application keeps what it saves; empty when the platform has no such folder.
    static ScriptRuntime::Ref<System::String> get_persistentDataPath();
    static ScriptRuntime::Ref<System::String> get_quarnVersion();
    static ScriptRuntime::Ref<System::String> get_version();
    static ScriptRuntime::Ref<System::String> get_productName();
    static ScriptRuntime::Ref<System::String> get_identifier();
    // Handed to the platform as it is; this host only records and prints it.
    static void OpenURL(ScriptRuntime::Ref<System::String> url);
    static int32_t get_targetFrameRate();
    static void set_targetFrameRate(int32_t value);
    static SystemLanguage get_systemLanguage();
    static NetworkReachability get_internetReachability();

    SCRIPT_EVENT_ACCESSOR static void add_logMessageReceived(ScriptRuntime::Ref<LogCallback> handler);
    SCRIPT_EVENT_ACCESSOR static void remove_logMessageReceived(ScriptRuntime::Ref<LogCallback> handler);
    SCRIPT_EVENT_ACCESSOR static void add_logMessageReceivedAnyThread(ScriptRuntime::Ref<LogCallback> handler);
    SCRIPT_EVENT_ACCESSOR static void remove_logMessageReceivedAnyThread(ScriptRuntime::Ref<LogCallback> handler);
    SCRIPT_EVENT_ACCESSOR static void add_quitting(ScriptRuntime::Ref<System::Action<>> handler);
    SCRIPT_EVENT_ACCESSOR static void remove_quitting(ScriptRuntime::Ref<System::Action<>> handler);
    SCRIPT_STATIC_EVENT_ON(wantsToQuit, wantsToQuit, System::Func<bool()>)

    // Replaces the handler an earlier call registered; null registers none.
    SCRIPT_ATTR(Obsolete("Application.RegisterLogCallback is deprecated. Use Application.logMessageReceived instead.", false))
    static void RegisterLogCallback(ScriptRuntime::Ref<LogCallback> handler);
    SCRIPT_ATTR(Obsolete("Application.RegisterLogCallback is deprecated. Use Application.logMessageReceived instead.", false))
    static void RegisterLogCallback(ScriptRuntime::Ref<LogCallback> handler, bool threaded);

    static inline ScriptRuntime::Ref<LowMemoryCallback> lowMemory;
    static inline ScriptRuntime::Ref<LogCallback> logMessageReceived;
    static inline ScriptRuntime::Ref<LogCallback> logMessageReceivedAnyThread;
    static inline ScriptRuntime::Ref<System::Action<bool>> focusChanged;
    static inline ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<System::String>>> deepLinkActivated;
    static inline ScriptRuntime::Ref<System::Func<bool()>> wantsToQuit;
    static inline ScriptRuntime::Ref<System::Action<>> quitting;
    static inline ScriptRuntime::Ref<LogCallback> legacyLogCallback;
    SCRIPT_HIDDEN static inline bool runsInEditorForTests = false;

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
    static void InvokeOnBeforeRender();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::RuntimePlatform)
SCRIPT_ENUM(QuarnEngine::NetworkReachability)
SCRIPT_ENUM(QuarnEngine::SystemLanguage)
