/*
 * Holds a JSON number as a double and turns it into text and back through the JsonNumberText
 * helpers, so get_Value and the JSON output share one format.
 */
#include "Libraries/StandardScripts/Json/JsonNumber.h"

#include "Libraries/StandardScripts/Json/JsonNumberText.h"
#include "StandIns/ScriptRuntime/BinaryWriter.h"

namespace Ostrevan
{
void JsonNumber::Ctor(double value)
{
    JsonNode::Ctor();
    m_Data = value;
}

void JsonNumber::Ctor(Ref<System::String> text)
{
    JsonNode::Ctor();
    set_Value(text);
}

Ref<System::String> JsonNumber::get_Value()
{
    std::u16string text;
    AppendRoundTripText(m_Data, text);
    return System::String::New(text);
}

void JsonNumber::set_Value(Ref<System::String> value)
{
    double parsed;
    // Commas between integer digits are accepted, so "1,234" stores 1234; the local keeps m_Data
    // unchanged on failure.
    if (!value.IsNull() && ParseInvariantDouble(value->View(), NumberGroups::Allowed, parsed))
        m_Data = parsed;
}

void JsonNumber::SerializeBinary(Ref<System::IO::BinaryWriter> writer)
{
    writer->Write(static_cast<uint8_t>(JsonNodeType::Number));
    writer->Write(m_Data);
}

void JsonNumber::AppendScalarText(std::u16string& output)
{
    AppendRoundTripText(m_Data, output);
}
} // namespace Ostrevan
