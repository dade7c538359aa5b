#pragma once
// Hands every message the engine logs on the main thread to the hook's own listeners (a developer
// console, the tracker), except messages containing a filter's text: always, or after the first one for a
// filter made with once. The engine's log-message event is joined once per process, on the first
// subscription, and never left; messages arriving while nobody listens are ignored and use up no once
// filter. Filters are never removed. Main thread.
#include "ScriptAPI/Core/Application.h"

namespace Ostrevan
{
class LogMessageFilter final : public System::Object
{
    SCRIPT_CLASS(LogMessageFilter, System::Object)

public:
    ScriptRuntime::Ref<System::String> text;
    bool once = false;
    bool seen = false;
};

class LogMessageHook final : public System::Object
{
    SCRIPT_CLASS(LogMessageHook, System::Object)

public:
    using LogCallback = QuarnEngine::Application::LogCallback;

    SCRIPT_EVENT_ACCESSOR static void add_MessageReceived(ScriptRuntime::Ref<LogCallback> callback);
    SCRIPT_EVENT_ACCESSOR static void remove_MessageReceived(ScriptRuntime::Ref<LogCallback> callback);
    static void AddFilter(ScriptRuntime::Ref<System::String> text, bool once);
    static void Log(ScriptRuntime::Ref<System::Object> message);
    static void LogWarning(ScriptRuntime::Ref<System::Object> message);
    static void LogError(ScriptRuntime::Ref<System::Object> message);

    // What the engine's event calls for each message. A filter with a null text raises
    // ArgumentNullException, a null message with filters NullReferenceException (the engine logs both).
    static void HandleMessage(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::String> stackTrace,
                              QuarnEngine::LogType type);

    // For tests: leaves the engine's event and forgets listeners and filters.
    SCRIPT_HIDDEN static void ResetForTests();

private:
    static void InstallHook();
    static ScriptRuntime::Ref<System::Collections::Generic::List<LogMessageFilter>> Filters();

    static inline ScriptRuntime::Ref<LogCallback> listeners;
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<LogMessageFilter>> filters;
    static inline bool hooked = false;
};
} // namespace Ostrevan
