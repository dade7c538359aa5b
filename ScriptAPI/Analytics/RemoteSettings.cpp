/*
 * Turns three engine calls into static script events, each call doing nothing while its event has
 * no handlers.
 */
#include "ScriptAPI/Analytics/RemoteSettings.h"

namespace QuarnEngine
{
// The flag is dropped here because Updated's handlers take no arguments; Completed's handlers do
// receive one.
void RemoteSettings::RemoteSettingsUpdated(bool)
{
    if (ScriptRuntime::Ref<UpdatedEventHandler> handlers = Updated)
        handlers->Invoke();
}

void RemoteSettings::RemoteSettingsBeforeFetchFromServer()
{
    if (ScriptRuntime::Ref<System::Action<>> handlers = BeforeFetchFromServer)
        handlers->Invoke();
}

void RemoteSettings::RemoteSettingsUpdateCompleted(bool wasLastUpdatedFromServer, bool settingsChanged,
                                                   int32_t response)
{
    if (ScriptRuntime::Ref<CompletedHandler> handlers = Completed)
        handlers->Invoke(wasLastUpdatedFromServer, settingsChanged, response);
}
} // namespace QuarnEngine
