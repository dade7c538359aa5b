#pragma once
// A JSON boolean node. Its Value is the capitalised text (True, False); its JSON text is lower case.
// Main thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"

namespace Ostrevan
{
class JsonBool : public JsonNode
{
    SCRIPT_CLASS(JsonBool, JsonNode)

public:
    void Ctor(bool value);
    void Ctor(Ref<System::String> text); // through set_Value

    Ref<System::String> get_Value() override;
    void set_Value(Ref<System::String> value) override; // kept unchanged when the text is no boolean
    bool get_IsBoolean() override { return true; }
    JsonNodeType get_Tag() override { return JsonNodeType::Boolean; }
    bool get_AsBool() override { return m_Data; }
    void set_AsBool(bool value) override { m_Data = value; }
    void SerializeBinary(Ref<System::IO::BinaryWriter> writer) override;
    SCRIPT_HIDDEN void AppendScalarText(std::u16string& output) override;

private:
    bool m_Data = false;
};
} // namespace Ostrevan
