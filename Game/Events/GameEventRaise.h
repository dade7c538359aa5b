#pragma once
// The raise shared by the game's events: callbacks in list order, the count read afresh before every
// step (a callback added while raising runs in the same pass; removing the running one skips the next),
// a null entry raising NullReferenceException there. Main thread only.
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik::GameEventRaise
{
template <class Callback, class... Args>
void RaiseAll(System::Collections::Generic::List<Callback>& callbacks, Args... args)
{
    // Most of the stepper's events have no callback at most steps.
    if (callbacks.Count() == 0)
        return;
    // Nothing dies on this thread during the raise, so each callback is borrowed from the list, also
    // when it removes itself (or the list is cleared) while it runs: its last count then waits for the
    // next safe point.
    ScriptRuntime::SafePointScope noDestruction;
    // Compared as the indexer compares (a count is never negative), so its own range test folds into the
    // loop's: the raise runs for every step callback.
    for (uint32_t index = 0; index < static_cast<uint32_t>(callbacks.Count()); ++index)
    {
        Callback* callback = callbacks[static_cast<int32_t>(index)].Get();
        if (callback == nullptr)
            ScriptRuntime::ThrowNullReference();
        callback->Invoke(args...);
    }
}
} // namespace Brenvik::GameEventRaise
