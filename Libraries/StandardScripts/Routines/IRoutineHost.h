#pragma once
// A behaviour that may host routines and tells them when to stop or resume: routine handles subscribe a
// parameterless callback of theirs when made and unsubscribe it when they end. Optional: hosts that do
// not implement it are told nothing.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class IRoutineHost
{
    SCRIPT_INTERFACE(IRoutineHost)

public:
    SCRIPT_INTERFACE_EVENT(RoutineSignal, System::Action<>)
};
} // namespace Ostrevan
