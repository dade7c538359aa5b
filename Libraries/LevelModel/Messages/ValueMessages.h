#pragma once
// The level model's value types: one unsigned 16-bit value, and the four name-value pairs that stand in
// for maps (name to text, flag, int32 or float). They travel unboxed through the serializer's key
// operations. A pair without a name (its field 1 absent in the data) never matches a lookup by name.
// Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
struct UInt16Message
{
    SCRIPT_STRUCT(UInt16Message)
    uint16_t Value;
};

struct StringStringPair
{
    SCRIPT_STRUCT(StringStringPair)
    ScriptRuntime::Ref<System::String> Key;
    ScriptRuntime::Ref<System::String> Value;
};

struct StringBoolPair
{
    SCRIPT_STRUCT(StringBoolPair)
    ScriptRuntime::Ref<System::String> Key;
    bool Value;
};

struct StringIntPair
{
    SCRIPT_STRUCT(StringIntPair)
    ScriptRuntime::Ref<System::String> Key;
    int32_t Value;
};

struct StringFloatPair
{
    SCRIPT_STRUCT(StringFloatPair)
    ScriptRuntime::Ref<System::String> Key;
    float Value;
};
} // namespace KolvaneProtocolBuffersModel
