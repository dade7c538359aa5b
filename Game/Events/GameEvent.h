#pragma once
// GameEvent: the game's parameterless multicast event, an object with identity that components keep in
// fields. Adding and removing change the one list in place; Raise walks it by index and reads the count
// afresh at every step, so a callback added while raising runs in the same pass, and removing the running
// callback (or one before it) skips the one that followed it in this pass. Nothing is caught: a throwing
// callback ends the raise. Main thread only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class GameEvent final : public System::Object
{
    SCRIPT_CLASS(GameEvent, System::Object)

public:
    void Ctor();
    // Room for capacity callbacks; a negative capacity raises ArgumentOutOfRangeException.
    void Ctor(int32_t capacity);

    // Appends the callback (duplicates and null included) and returns the same event; a null event
    // raises NullReferenceException.
    static Ref<GameEvent> op_Addition(Ref<GameEvent> gameEvent, Ref<System::Action<>> callback);
    // Removes the first entry equal to the callback (same target and method), if any.
    static Ref<GameEvent> op_Subtraction(Ref<GameEvent> gameEvent, Ref<System::Action<>> callback);
    // The operators of C++ callers: the event changes in place, so a temporary reference serves too.
    friend Ref<GameEvent> operator+=(const Ref<GameEvent>& gameEvent, const Ref<System::Action<>>& callback)
    {
        return op_Addition(gameEvent, callback);
    }
    friend Ref<GameEvent> operator-=(const Ref<GameEvent>& gameEvent, const Ref<System::Action<>>& callback)
    {
        return op_Subtraction(gameEvent, callback);
    }
    // Runs the callbacks in order; a null entry raises NullReferenceException there.
    void Raise();

    Ref<System::Collections::Generic::List<System::Action<>>> callbacks;
};
} // namespace Brenvik
