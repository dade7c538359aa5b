#pragma once
// Callback lists of the library's events: subscribing and unsubscribing are the script events' own
// (StandIns/ScriptRuntime/ScriptEvent.h: a compare-and-exchange retry loop, so any thread may
// subscribe); invocation calls them in subscription order.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan::AtomicCallbackList
{
template <class D> void Subscribe(ScriptRuntime::Ref<D>& field, const ScriptRuntime::Ref<D>& callback)
{
    ScriptRuntime::SubscribeEvent(field, callback);
}

template <class D> void Unsubscribe(ScriptRuntime::Ref<D>& field, const ScriptRuntime::Ref<D>& callback)
{
    ScriptRuntime::UnsubscribeEvent(field, callback);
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
