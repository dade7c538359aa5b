#pragma once
// Script classes the developer console's value-text and entry tests reflect over: enumerations declared
// out of value order, a marking attribute, and a component with a marked field, property and methods whose
// parameters carry defaults or none. The module "DebugEntryTests.dll" is generated from this header
// (Tests/Generated/DebugEntryTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ParameterDefaultAttribute.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace DebugEntryTestScripts
{
enum class DeclaredOutOfOrder : int32_t
{
    Two = 2,
    Zero = 0,
    One = 1
};

// As unsigned numbers -1 is the greatest value.
enum class SignedValues : int32_t
{
    Minus = -1,
    Plus = 1
};

class MarkAttribute final : public System::Attribute
{
    SCRIPT_CLASS(MarkAttribute, System::Attribute)
};

class MarkedTool final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkedTool, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(Mark) int32_t get_Count() { return count; }
    SCRIPT_ATTR(Mark)
    ScriptRuntime::Ref<System::String> Describe(int32_t times, SCRIPT_ATTR(ParameterDefault(7)) int32_t preset,
                                                ScriptRuntime::Ref<System::String> label,
                                                SCRIPT_ATTR(ParameterDefault(2.5f)) float weight, bool loud,
                                                DeclaredOutOfOrder order)
    {
        return System::String::FromUtf8(std::to_string(times + preset) + (loud ? "!" : "."));
    }
    SCRIPT_ATTR(Mark) void Reset() { count = 0; }

    SCRIPT_ATTR(Mark) int32_t count = 3;
};

void RegisterDebugEntryTestScripts();
} // namespace DebugEntryTestScripts

SCRIPT_ENUM(DebugEntryTestScripts::DeclaredOutOfOrder)
SCRIPT_ENUM(DebugEntryTestScripts::SignedValues)
