#pragma once
// Script events, each declared by one line in its class: SCRIPT_EVENT declares the delegate field and
// its add_/remove_ accessors, SCRIPT_EVENT_ON the accessors of a field declared apart (another name,
// another access, or an event object such as the game's GameEvent). The registration generator registers
// the accessors as the methods script code calls and refuses add_/remove_ methods written by hand
// unless they carry SCRIPT_EVENT_ACCESSOR (accessors that do more than subscribe).
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <type_traits>

namespace ScriptRuntime
{
// Subscribing to a delegate field is what script code's field-like events do: combine or remove, then
// swap in only if the field still holds the list that was read (a compare-and-exchange retry loop), so
// any thread may subscribe.
template <class D>
    requires std::is_base_of_v<System::Delegate, D>
void SubscribeEvent(Ref<D>& field, const Ref<D>& callback)
{
    Ref<D> seen = field.LoadAtomic();
    for (;;)
    {
        Ref<D> combined = Ref<D>::FromObject(System::Delegate::Combine(seen.Get(), callback.Get()).GetObject());
        Ref<D> previous = CompareExchange(field, combined, seen);
        if (previous.GetObject() == seen.GetObject())
            return;
        seen = previous;
    }
}

// Removing the only callback empties the field without the general removal, which builds temporary
// entry lists on the heap.
template <class D>
    requires std::is_base_of_v<System::Delegate, D>
void UnsubscribeEvent(Ref<D>& field, const Ref<D>& callback)
{
    Ref<D> seen = field.LoadAtomic();
    for (;;)
    {
        Ref<D> removed = seen.GetObject() == callback.GetObject()
                             ? Ref<D>()
                             : Ref<D>::FromObject(System::Delegate::Remove(seen.Get(), callback.Get()).GetObject());
        Ref<D> previous = CompareExchange(field, removed, seen);
        if (previous.GetObject() == seen.GetObject())
            return;
        seen = previous;
    }
}

// Any other field type subscribes through its own += and -= operators.
template <class Field, class D> void SubscribeEvent(Field& field, const Ref<D>& callback)
{
    field += callback;
}

template <class Field, class D> void UnsubscribeEvent(Field& field, const Ref<D>& callback)
{
    field -= callback;
}
} // namespace ScriptRuntime

#if defined(QUARN_SCRIPT_REGISTRATION_PARSE)
#define SCRIPT_EVENT_MADE [[clang::annotate("script.event")]]
#define SCRIPT_EVENT_ACCESSOR [[clang::annotate("script.event")]]
#else
#define SCRIPT_EVENT_MADE
// Before a hand-written add_/remove_ accessor that does more than subscribe (a lock, a hook to install).
#define SCRIPT_EVENT_ACCESSOR
#endif

// SCRIPT_EVENT(Name, DelegateType): the field `Ref<DelegateType> Name` and add_Name / remove_Name, all
// of the access in force where it is written.
#define SCRIPT_EVENT(Name, ...)                                                                                        \
    ::ScriptRuntime::Ref<__VA_ARGS__> Name;                                                                            \
    SCRIPT_EVENT_ON(Name, Name, __VA_ARGS__)

// SCRIPT_EVENT_ON(Name, field, DelegateType): add_Name / remove_Name over `field`, declared elsewhere in
// the class (static accessors when the field is static: SCRIPT_STATIC_EVENT_ON).
#define SCRIPT_EVENT_ON(Name, field, ...)                                                                              \
    SCRIPT_EVENT_MADE void add_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback)                                      \
    {                                                                                                                  \
        ::ScriptRuntime::SubscribeEvent(field, callback);                                                              \
    }                                                                                                                  \
    SCRIPT_EVENT_MADE void remove_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback)                                   \
    {                                                                                                                  \
        ::ScriptRuntime::UnsubscribeEvent(field, callback);                                                            \
    }

// The accessors of an event an interface declares (SCRIPT_INTERFACE_EVENT), over `field`.
#define SCRIPT_EVENT_OVERRIDE_ON(Name, field, ...)                                                                     \
    SCRIPT_EVENT_MADE void add_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback) override                             \
    {                                                                                                                  \
        ::ScriptRuntime::SubscribeEvent(field, callback);                                                              \
    }                                                                                                                  \
    SCRIPT_EVENT_MADE void remove_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback) override                          \
    {                                                                                                                  \
        ::ScriptRuntime::UnsubscribeEvent(field, callback);                                                            \
    }

// An interface's event: the accessors its implementations override.
#define SCRIPT_INTERFACE_EVENT(Name, ...)                                                                              \
    SCRIPT_EVENT_MADE virtual void add_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback) = 0;                         \
    SCRIPT_EVENT_MADE virtual void remove_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback) = 0;

#define SCRIPT_STATIC_EVENT_ON(Name, field, ...)                                                                       \
    SCRIPT_EVENT_MADE static void add_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback)                               \
    {                                                                                                                  \
        ::ScriptRuntime::SubscribeEvent(field, callback);                                                              \
    }                                                                                                                  \
    SCRIPT_EVENT_MADE static void remove_##Name(::ScriptRuntime::Ref<__VA_ARGS__> callback)                            \
    {                                                                                                                  \
        ::ScriptRuntime::UnsubscribeEvent(field, callback);                                                            \
    }
