#pragma once
// ValueControl: what the setting binders see of a number control: two parameterless events (before and
// after a new value is stored), the value event with the new value, and the value with its range. Main
// thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class ValueControl
{
    SCRIPT_INTERFACE(ValueControl)

public:
    SCRIPT_INTERFACE_EVENT(BeforeValueChange, System::Action<>)
    SCRIPT_INTERFACE_EVENT(AfterValueChange, System::Action<>)
    SCRIPT_INTERFACE_EVENT(ValueChanged, System::Action<float>)
    virtual float get_Value() = 0;
    virtual void set_Value(float value) = 0;
    virtual float get_Min() = 0;
    virtual void set_Min(float value) = 0;
    virtual float get_Max() = 0;
    virtual void set_Max(float value) = 0;
};
} // namespace Brenvik
