#pragma once
// System.EventArgs: the base of the records that events hand their subscribers; it holds nothing.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

namespace System
{
class EventArgs : public Object
{
    SCRIPT_CLASS(EventArgs, Object)
};
} // namespace System
