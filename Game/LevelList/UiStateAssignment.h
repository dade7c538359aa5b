#pragma once
// One UI state to set: its key and the value it takes. Main thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/String.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) UiStateAssignment final : public System::Object
{
    SCRIPT_CLASS(UiStateAssignment, System::Object)

public:
    Ref<System::String> key;
    Ref<System::String> value;
};
} // namespace Brenvik
