/*
 * Keeps a single flag and moves it between forms: parsed text coming in, capitalised Value text,
 * lower-case JSON text and a binary record of tag byte and flag going out.
 */
#include "Libraries/StandardScripts/Json/JsonBool.h"

#include "Libraries/StandardScripts/Json/JsonNumberText.h"
#include "StandIns/ScriptRuntime/BinaryWriter.h"

namespace Ostrevan
{
void JsonBool::Ctor(bool value)
{
    JsonNode::Ctor();
    m_Data = value;
}

// A null or unparsable text leaves the node false, the field's initial value.
void JsonBool::Ctor(Ref<System::String> text)
{
    JsonNode::Ctor();
    set_Value(text);
}

Ref<System::String> JsonBool::get_Value()
{
    return m_Data ? SCRIPT_STR("True") : SCRIPT_STR("False");
}

void JsonBool::set_Value(Ref<System::String> value)
{
    bool parsed;
    if (!value.IsNull() && ParseInvariantBool(value->View(), parsed))
        m_Data = parsed;
}

void JsonBool::SerializeBinary(Ref<System::IO::BinaryWriter> writer)
{
    writer->Write(static_cast<uint8_t>(JsonNodeType::Boolean));
    writer->Write(m_Data);
}

void JsonBool::AppendScalarText(std::u16string& output)
{
    output += m_Data ? u"true" : u"false";
}
} // namespace Ostrevan
