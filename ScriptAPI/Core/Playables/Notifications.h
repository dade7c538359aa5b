#pragma once
// The notification interfaces of playable outputs: a notification is any script object that
// implements INotification; an object implementing INotificationReceiver is told of the
// notifications pushed to an output it listens to (the engine calls OnNotify by name). Main thread.
#include "ScriptAPI/Core/Playables/PlayableHandle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Playables
{
class INotification
{
    SCRIPT_INTERFACE(INotification)
};

class INotificationReceiver
{
    SCRIPT_INTERFACE(INotificationReceiver)

public:
    virtual void OnNotify(PlayableHandle origin, ScriptRuntime::Ref<INotification> notification,
                          ScriptRuntime::Ref<System::Object> context) = 0;
};
} // namespace QuarnEngine::Playables
