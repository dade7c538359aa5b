#pragma once
// The JSON null node; every JsonNull equals every other. Main thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"

namespace Ostrevan
{
class JsonNull : public JsonNode
{
    SCRIPT_CLASS(JsonNull, JsonNode)

public:
    Ref<System::String> get_Value() override;
    bool get_IsNull() override { return true; }
    JsonNodeType get_Tag() override { return JsonNodeType::Null; }
    bool get_AsBool() override { return false; }
    void set_AsBool(bool) override {}
    bool Equals(System::Object* other) override;
    void SerializeBinary(Ref<System::IO::BinaryWriter> writer) override;
    SCRIPT_HIDDEN void AppendScalarText(std::u16string& output) override;
};
} // namespace Ostrevan
