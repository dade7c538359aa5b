#pragma once
// The kinds of JSON document node; the numbers are also the tag bytes of the binary form, so they never
// change.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
enum class JsonNodeType : int32_t
{
    Array = 1,
    Object = 2,
    String = 3,
    Number = 4,
    Null = 5,
    Boolean = 6,
    None = 7, // a placeholder nothing was written through
};
} // namespace Ostrevan

SCRIPT_ENUM(Ostrevan::JsonNodeType)
