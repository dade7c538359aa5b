#pragma once
// ISwitchState: an on/off value that level objects follow: change handlers, the value, and the inversion
// flag that followers may combine with it. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ISwitchState
{
    SCRIPT_INTERFACE(ISwitchState)

public:
    virtual void AddChangedHandler(Ref<System::Action<>> handler) = 0;
    virtual void RemoveChangedHandler(Ref<System::Action<>> handler) = 0;
    virtual bool get_IsOn() = 0;
    virtual bool IsInverted() = 0;
};
} // namespace Brenvik
