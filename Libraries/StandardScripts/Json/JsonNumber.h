#pragma once
// A JSON number node: one double. Its text is the shortest invariant text that reads back to the same
// double. Main thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"

namespace Ostrevan
{
class JsonNumber : public JsonNode
{
    SCRIPT_CLASS(JsonNumber, JsonNode)

public:
    void Ctor(double value);
    void Ctor(Ref<System::String> text); // through set_Value: text that is no number leaves 0

    Ref<System::String> get_Value() override;
    void set_Value(Ref<System::String> value) override; // kept unchanged when the text is no number
    bool get_IsNumber() override { return true; }
    JsonNodeType get_Tag() override { return JsonNodeType::Number; }
    double get_AsDouble() override { return m_Data; }
    void set_AsDouble(double value) override { m_Data = value; }
    void SerializeBinary(Ref<System::IO::BinaryWriter> writer) override;
    SCRIPT_HIDDEN void AppendScalarText(std::u16string& output) override;

private:
    double m_Data = 0.0;
};
} // namespace Ostrevan
