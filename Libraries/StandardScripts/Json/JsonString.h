#pragma once
// A JSON string node: one text, possibly empty. Main thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"

namespace Ostrevan
{
class JsonString : public JsonNode
{
    SCRIPT_CLASS(JsonString, JsonNode)

public:
    void Ctor(Ref<System::String> text);

    Ref<System::String> get_Value() override { return m_Data; }
    void set_Value(Ref<System::String> value) override { m_Data = value; }
    bool get_IsString() override { return true; }
    JsonNodeType get_Tag() override { return JsonNodeType::String; }
    void SerializeBinary(Ref<System::IO::BinaryWriter> writer) override; // a null text raises ArgumentNullException
    SCRIPT_HIDDEN void AppendScalarText(std::u16string& output) override;

private:
    Ref<System::String> m_Data;
};
} // namespace Ostrevan
