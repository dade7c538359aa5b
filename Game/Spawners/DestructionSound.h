#pragma once
// A destruction sound of an entity sound player: the kind it plays for and the sound. Main thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) DestructionSound final : public System::Object
{
    SCRIPT_CLASS(DestructionSound, System::Object)

public:
    int32_t kind = 0;
    Ref<System::String> sound;
};
} // namespace Brenvik
