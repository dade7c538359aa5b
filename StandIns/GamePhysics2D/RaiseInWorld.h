#pragma once
// Raising a script event from inside a world's step or one of Box2D's callbacks.
#include "ScriptAPI/Debug.h"
#include "StandIns/GamePhysics2D/World.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <utility>

namespace GamePhysics
{
// Invokes the handlers inside the world's callback count, so that the changes they ask for are queued;
// a handler's failure is logged here, since unwinding through Box2D would leave it locked. Nothing when
// the event has no handlers.
template <class Event, class... Args> void RaiseInWorld(World& world, const Event& field, Args&&... args)
{
    if (field.IsNull())
        return;
    Event handlers = field; // a handler may change the field
    world.EnterCallback();
    try
    {
        handlers->Invoke(std::forward<Args>(args)...);
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        QuarnEngine::Debug::LogException(raised.GetRef());
    }
    world.LeaveCallback();
}
} // namespace GamePhysics
