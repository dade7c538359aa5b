#pragma once
// Callback lists of the library's events: subscribing and unsubscribing replace the whole list with a
// compare-and-exchange retry loop (combine or remove, then swap in only if the field still holds the
// list that was read), so any thread may subscribe; invocation calls them in subscription order. Removing
// the only callback (the list is the callback itself, the usual case of a routine waiting on one object)
// empties the list without the general removal, which builds temporary entry lists on the heap.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan::AtomicCallbackList
{
template <class D> void Subscribe(ScriptRuntime::Ref<D>& field, const ScriptRuntime::Ref<D>& callback)
{
    ScriptRuntime::Ref<D> seen = field.LoadAtomic();
    for (;;)
    {
        ScriptRuntime::Ref<D> combined = ScriptRuntime::Ref<D>::FromObject(
            System::Delegate::Combine(seen.Get(), callback.Get()).GetObject());
        ScriptRuntime::Ref<D> previous = ScriptRuntime::CompareExchange(field, combined, seen);
        if (previous.GetObject() == seen.GetObject())
            return;
        seen = previous;
    }
}

template <class D> void Unsubscribe(ScriptRuntime::Ref<D>& field, const ScriptRuntime::Ref<D>& callback)
{
    ScriptRuntime::Ref<D> seen = field.LoadAtomic();
    for (;;)
    {
        ScriptRuntime::Ref<D> removed =
            seen.GetObject() == callback.GetObject()
                ? ScriptRuntime::Ref<D>()
                : ScriptRuntime::Ref<D>::FromObject(System::Delegate::Remove(seen.Get(), callback.Get()).GetObject());
        ScriptRuntime::Ref<D> previous = ScriptRuntime::CompareExchange(field, removed, seen);
        if (previous.GetObject() == seen.GetObject())
            return;
        seen = previous;
    }
}

// Takes the list out, leaving the field empty.
template <class D> ScriptRuntime::Ref<D> Take(ScriptRuntime::Ref<D>& field)
{
    ScriptRuntime::Ref<D> seen = field.LoadAtomic();
    for (;;)
    {
        ScriptRuntime::Ref<D> previous = ScriptRuntime::CompareExchange(field, ScriptRuntime::Ref<D>(), seen);
        if (previous.GetObject() == seen.GetObject())
            return previous;
        seen = previous;
    }
}
} // namespace Ostrevan::AtomicCallbackList
