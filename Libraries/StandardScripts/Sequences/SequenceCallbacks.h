#pragma once
// The callback types of state sequences: a state's enter and exit callbacks take the state, its update
// callbacks the state and the time step in seconds; a transition's condition takes nothing. Each is a
// list of callables invoked in order.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class SequenceState;
using StateEnterCallback = System::Action<SequenceState*>;
using StateUpdateCallback = System::Action<SequenceState*, float>;
using StateExitCallback = System::Action<SequenceState*>;
using TransitionCondition = System::Func<bool()>;
} // namespace Ostrevan
