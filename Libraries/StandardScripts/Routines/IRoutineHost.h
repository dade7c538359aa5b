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
    virtual void add_RoutineSignal(ScriptRuntime::Ref<System::Action<>> callback) = 0;
    virtual void remove_RoutineSignal(ScriptRuntime::Ref<System::Action<>> callback) = 0;
};
} // namespace Ostrevan
