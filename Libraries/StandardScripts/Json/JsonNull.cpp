/*
 * Answers for a node without data: its texts are fixed, its binary form is the tag byte alone, and
 * equality depends on the other object's class.
 */
#include "Libraries/StandardScripts/Json/JsonNull.h"

#include "StandIns/ScriptRuntime/BinaryWriter.h"

namespace Ostrevan
{
Ref<System::String> JsonNull::get_Value()
{
    return SCRIPT_STR("null");
}

bool JsonNull::Equals(System::Object* other)
{
    return other == this || ScriptRuntime::Is<JsonNull>(other);
}

void JsonNull::SerializeBinary(Ref<System::IO::BinaryWriter> writer)
{
    writer->Write(static_cast<uint8_t>(JsonNodeType::Null));
}

void JsonNull::AppendScalarText(std::u16string& output)
{
    output += u"null";
}
} // namespace Ostrevan
