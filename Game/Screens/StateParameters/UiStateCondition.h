#pragma once
// A condition on the UI state model: a key and the value it holds. Main thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"
#include "StandIns/ScriptRuntime/String.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// When the UI state key holds the value, the parameter takes the integer.
class SCRIPT_ATTR(Serializable) UiStateCondition final : public System::Object
{
    SCRIPT_CLASS(UiStateCondition, System::Object)

public:
    Ref<System::String> key;
    Ref<System::String> value;
};
} // namespace Brenvik
