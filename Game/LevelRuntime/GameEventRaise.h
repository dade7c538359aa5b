#pragma once
// The raise shared by the game's events: callbacks in list order, the count read afresh before every
// step (a callback added while raising runs in the same pass; removing the running one skips the next),
// a null entry raising NullReferenceException there. Main thread only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik::GameEventRaise
{
template <class Callback, class... Args>
void RaiseAll(System::Collections::Generic::List<Callback>& callbacks, Args... args)
{
    for (int32_t index = 0; index < callbacks.Count(); ++index)
    {
        ScriptRuntime::Ref<Callback> callback = callbacks[index]; // held: the callback may remove itself
        if (callback.IsNull())
            ScriptRuntime::ThrowNullReference();
        callback->Invoke(args...);
    }
}
} // namespace Brenvik::GameEventRaise
