#pragma once
// The kinds of token the bridge's JSON readers recognise by the character after white space.
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
enum class JsonToken : int32_t
{
    None = 0, // the end of the text, or a bare word that is not true, false or null
    ObjectStart = 1,
    ObjectEnd = 2,
    ArrayStart = 3,
    ArrayEnd = 4,
    Colon = 5,
    Comma = 6,
    String = 7,
    Number = 8,
    True = 9,
    False = 10,
    Null = 11,
};
} // namespace OstrevanDiagnostics

SCRIPT_ENUM(OstrevanDiagnostics::JsonToken)
