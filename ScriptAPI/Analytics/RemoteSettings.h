#pragma once
// QuarnEngine.RemoteSettings: the "prefs" section of the analytics service's remote configuration as
// script code hears of it. The engine calls the three methods by name: before a configuration request
// is built, when a document holding the section was read (with whether it came from the server), and
// after every processed document (from server, changed, response code); each raises its event.
// Main thread, but for the before-fetch call, which comes from the thread that builds the request.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class RemoteSettings final : public System::Object
{
    SCRIPT_CLASS(RemoteSettings, System::Object)

public:
    using UpdatedEventHandler = System::Action<>;
    // (from server, the settings changed, the response code)
    using CompletedHandler = System::Action<bool, bool, int32_t>;

    SCRIPT_STATIC_EVENT_ON(Updated, Updated, UpdatedEventHandler)
    SCRIPT_STATIC_EVENT_ON(BeforeFetchFromServer, BeforeFetchFromServer, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Completed, Completed, CompletedHandler)
    static inline ScriptRuntime::Ref<UpdatedEventHandler> Updated;
    static inline ScriptRuntime::Ref<System::Action<>> BeforeFetchFromServer;
    static inline ScriptRuntime::Ref<CompletedHandler> Completed;

private:
    // Called by the engine by name.
    static void RemoteSettingsUpdated(bool wasLastUpdatedFromServer);
    static void RemoteSettingsBeforeFetchFromServer();
    static void RemoteSettingsUpdateCompleted(bool wasLastUpdatedFromServer, bool settingsChanged, int32_t response);
};
} // namespace QuarnEngine
