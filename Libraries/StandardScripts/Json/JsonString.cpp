/*
 * Holds one script string and writes it either as a type byte followed by the text or as a quoted,
 * escaped JSON literal.
 */
#include "Libraries/StandardScripts/Json/JsonString.h"

#include "Libraries/StandardScripts/Json/JsonEscape.h"
#include "StandIns/ScriptRuntime/BinaryWriter.h"

namespace Ostrevan
{
void JsonString::Ctor(Ref<System::String> text)
{
    JsonNode::Ctor();
    m_Data = text;
}

void JsonString::SerializeBinary(Ref<System::IO::BinaryWriter> writer)
{
    writer->Write(static_cast<uint8_t>(JsonNodeType::String));
    writer->Write(m_Data);
}

void JsonString::AppendScalarText(std::u16string& output)
{
    // Ctor and set_Value accept null, so it is caught here, before output has been touched.
    if (m_Data.IsNull())
        ScriptRuntime::ThrowNullReference();
    output += u'"';
    AppendJsonEscaped(m_Data->View(), output);
    output += u'"';
}
} // namespace Ostrevan
