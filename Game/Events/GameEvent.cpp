/*
 * Both constructors create the one callback list that the static operators edit and Raise hands to
 * GameEventRaise::RaiseAll, so a constructor must run before the rest.
 */
#include "Game/Events/GameEvent.h"

#include "Game/Events/GameEventRaise.h"

namespace Brenvik
{
using Callbacks = System::Collections::Generic::List<System::Action<>>;

void GameEvent::Ctor()
{
    System::Object::Ctor();
    callbacks = ScriptRuntime::New<Callbacks>();
}

void GameEvent::Ctor(int32_t capacity)
{
    System::Object::Ctor();
    // Tested before the allocation, so a refused capacity creates no list.
    if (capacity < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("capacity");
    callbacks = ScriptRuntime::New<Callbacks>(capacity);
}

Ref<GameEvent> GameEvent::op_Addition(Ref<GameEvent> gameEvent, Ref<System::Action<>> callback)
{
    if (gameEvent.IsNull())
        ScriptRuntime::ThrowNullReference();
    gameEvent->callbacks->Add(callback);
    return gameEvent;
}

Ref<GameEvent> GameEvent::op_Subtraction(Ref<GameEvent> gameEvent, Ref<System::Action<>> callback)
{
    if (gameEvent.IsNull())
        ScriptRuntime::ThrowNullReference();
    // An unlisted callback changes nothing, and the event is still returned.
    gameEvent->callbacks->Remove(callback);
    return gameEvent;
}

void GameEvent::Raise()
{
    GameEventRaise::RaiseAll(*callbacks);
}
} // namespace Brenvik
