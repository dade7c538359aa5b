#pragma once
// Calling script code from inside a world's step, one of Box2D's callbacks or a query.
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/GamePhysics2D/World.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <utility>

namespace GamePhysics
{
// Counts a call into script code (or into Box2D that may call script code) while it runs, so that the
// changes asked for meanwhile are queued; exceptions pass through.
class WorldCallbackScope
{
public:
    explicit WorldCallbackScope(World& world) : m_World(world) { m_World.EnterCallback(); }
    ~WorldCallbackScope() { m_World.LeaveCallback(); }
    WorldCallbackScope(const WorldCallbackScope&) = delete;
    WorldCallbackScope& operator=(const WorldCallbackScope&) = delete;

private:
    World& m_World;
};

// Invokes the handlers inside the world's callback count, so that the changes they ask for are queued;
// a handler's failure is logged here, since unwinding through Box2D would leave it locked. Nothing when
// the event has no handlers.
template <class Event, class... Args> void RaiseInWorld(World& world, const Event& field, Args&&... args)
{
    if (field.IsNull())
        return;
    Event handlers = field; // a handler may change the field
    WorldCallbackScope scope(world);
    try
    {
        handlers->Invoke(std::forward<Args>(args)...);
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        QuarnEngine::Debug::LogException(raised.GetRef());
    }
}
} // namespace GamePhysics
