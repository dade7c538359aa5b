#pragma once
// Free named values of the save data: four ordered lists of pairs (flags, texts, int32s, floats). A set
// removes the first pair of that name and appends the new one, so the latest set name is last; names a
// stored document holds twice stay twice until a set touches them, and lookups see the first. Names
// match by exact ordinal text; a pair without a name never matches. Any thread, one at a time.
#include "Libraries/LevelModel/Messages/ValueMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
using ScriptRuntime::Ref;

class PropertyBagMessage final : public System::Object
{
    SCRIPT_CLASS(PropertyBagMessage, System::Object)

public:
    void Ctor();

    bool HasBool(Ref<System::String> name);
    bool HasString(Ref<System::String> name);
    bool HasInt(Ref<System::String> name);
    bool HasFloat(Ref<System::String> name);
    // The first pair's value; false, the empty text, -1 and -1.0 when there is none.
    bool GetBool(Ref<System::String> name);
    Ref<System::String> GetString(Ref<System::String> name);
    int32_t GetInt(Ref<System::String> name);
    float GetFloat(Ref<System::String> name);
    void SetBool(Ref<System::String> name, bool value);
    void SetString(Ref<System::String> name, Ref<System::String> value);
    void SetInt(Ref<System::String> name, int32_t value);
    void SetFloat(Ref<System::String> name, float value);

    Ref<System::Collections::Generic::List<StringBoolPair>> Bools;
    Ref<System::Collections::Generic::List<StringStringPair>> Strings;
    Ref<System::Collections::Generic::List<StringIntPair>> Ints;
    Ref<System::Collections::Generic::List<StringFloatPair>> Floats;
};
} // namespace KolvaneProtocolBuffersModel
