#pragma once
// VLD_InputValidator: the asset base of an input field's custom character filter. Validate may rewrite
// the text and the insertion position and returns the character typed (0 refuses it); the field stores
// the rewritten text and position. Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>

namespace Veldtype
{
class VLD_InputValidator : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(VLD_InputValidator, QuarnEngine::ScriptableObject)

public:
    virtual char16_t Validate(ScriptRuntime::Ref<System::String>& text, int32_t& pos, char16_t ch) = 0;
};
} // namespace Veldtype
