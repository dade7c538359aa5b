#pragma once
// An object that holds nothing. Main thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

namespace Brenvik
{

class EmptyRecord final : public System::Object
{
    SCRIPT_CLASS(EmptyRecord, System::Object)
};
} // namespace Brenvik
