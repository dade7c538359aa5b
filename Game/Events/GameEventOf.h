#pragma once
// The game's multicast events whose callbacks take arguments (one: GameEvent1, two: GameEvent2), with
// GameEvent's rules: one list changed in place (duplicates and null kept), removal of the first equal
// callback (same target and method), and a raise that walks the list by index reading the count afresh
// at every step. Nothing is caught: a throwing callback ends the raise. Main thread only.
#include "Game/Events/GameEventRaise.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The list and its changes, shared by the events of every arity.
template <class Callback> class GameEventList : public System::Object
{
    SCRIPT_CLASS(GameEventList, System::Object)

public:
    // Room for capacity callbacks (0: the list's default); a negative capacity raises
    // ArgumentOutOfRangeException.
    void Ctor(int32_t capacity)
    {
        System::Object::Ctor();
        if (capacity < 0)
            ScriptRuntime::ThrowArgumentOutOfRange("capacity");
        callbacks = ScriptRuntime::New<System::Collections::Generic::List<Callback>>(capacity);
    }
    // Appends the callback; a null event raises NullReferenceException.
    static void Add(GameEventList* gameEvent, Ref<Callback> callback)
    {
        if (gameEvent == nullptr)
            ScriptRuntime::ThrowNullReference();
        gameEvent->callbacks->Add(callback);
    }
    // Removes the first entry equal to the callback, if any; a null event raises NullReferenceException.
    static void Remove(GameEventList* gameEvent, Ref<Callback> callback)
    {
        if (gameEvent == nullptr)
            ScriptRuntime::ThrowNullReference();
        gameEvent->callbacks->Remove(callback);
    }

    Ref<System::Collections::Generic::List<Callback>> callbacks;
};

template <class T> class GameEvent1 final : public GameEventList<System::Action<T>>
{
    SCRIPT_CLASS(GameEvent1, GameEventList<System::Action<T>>)

public:
    using Callback = System::Action<T>;
    static Ref<GameEvent1> op_Addition(Ref<GameEvent1> gameEvent, Ref<Callback> callback)
    {
        GameEventList<Callback>::Add(gameEvent.Get(), callback);
        return gameEvent;
    }
    static Ref<GameEvent1> op_Subtraction(Ref<GameEvent1> gameEvent, Ref<Callback> callback)
    {
        GameEventList<Callback>::Remove(gameEvent.Get(), callback);
        return gameEvent;
    }
    // The event changes in place, so a temporary reference serves too.
    friend Ref<GameEvent1> operator+=(const Ref<GameEvent1>& gameEvent, const Ref<Callback>& callback)
    {
        return op_Addition(gameEvent, callback);
    }
    friend Ref<GameEvent1> operator-=(const Ref<GameEvent1>& gameEvent, const Ref<Callback>& callback)
    {
        return op_Subtraction(gameEvent, callback);
    }
    void Raise(T value) { GameEventRaise::RaiseAll(*this->callbacks, value); }
};

template <class T1, class T2> class GameEvent2 final : public GameEventList<System::Action<T1, T2>>
{
    using ListBase = GameEventList<System::Action<T1, T2>>; // the macro takes no comma
    SCRIPT_CLASS(GameEvent2, ListBase)

public:
    using Callback = System::Action<T1, T2>;
    static Ref<GameEvent2> op_Addition(Ref<GameEvent2> gameEvent, Ref<Callback> callback)
    {
        GameEventList<Callback>::Add(gameEvent.Get(), callback);
        return gameEvent;
    }
    static Ref<GameEvent2> op_Subtraction(Ref<GameEvent2> gameEvent, Ref<Callback> callback)
    {
        GameEventList<Callback>::Remove(gameEvent.Get(), callback);
        return gameEvent;
    }
    // The event changes in place, so a temporary reference serves too.
    friend Ref<GameEvent2> operator+=(const Ref<GameEvent2>& gameEvent, const Ref<Callback>& callback)
    {
        return op_Addition(gameEvent, callback);
    }
    friend Ref<GameEvent2> operator-=(const Ref<GameEvent2>& gameEvent, const Ref<Callback>& callback)
    {
        return op_Subtraction(gameEvent, callback);
    }
    void Raise(T1 first, T2 second) { GameEventRaise::RaiseAll(*this->callbacks, first, second); }
};
} // namespace Brenvik

#include "Game/Generated/Events/GameEventOf.h" // the class templates' descriptions
