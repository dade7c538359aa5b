#pragma once
// A JSON array node: an ordered list of child nodes. Reads past the end, and any read by key, give a
// placeholder that appends when written through; writes outside the list append. Main thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"

namespace Ostrevan
{
class JsonArray : public JsonNode
{
    SCRIPT_CLASS(JsonArray, JsonNode)

public:
    void Ctor();

    Ref<JsonNode> get_Item(int32_t index) override;
    void set_Item(int32_t index, Ref<JsonNode> value) override;
    Ref<JsonNode> get_Item(Ref<System::String> key) override; // a placeholder; the key is ignored
    void set_Item(Ref<System::String> key, Ref<JsonNode> value) override; // appends
    int32_t get_Count() override;
    bool get_IsArray() override { return true; }
    void Add(Ref<System::String> key, Ref<JsonNode> item) override; // appends; the key is ignored
    void Add(Ref<JsonNode> item) override { JsonNode::Add(item); }
    Ref<JsonNode> Remove(Ref<System::String> key) override { return JsonNode::Remove(key); } // no node
    Ref<JsonNode> Remove(int32_t index) override;
    Ref<JsonNode> Remove(Ref<JsonNode> node) override; // the first element Equals to node
    Ref<System::Collections::Generic::List<JsonNode>> get_Children() override;
    JsonNodeType get_Tag() override { return JsonNodeType::Array; }
    Ref<JsonArray> get_AsArray() override;
    void SerializeBinary(Ref<System::IO::BinaryWriter> writer) override;

    // The elements themselves, for the tree's own walkers (never null).
    SCRIPT_HIDDEN System::Collections::Generic::List<JsonNode>& Elements();

private:
    Ref<System::Collections::Generic::List<JsonNode>> m_List;
};
} // namespace Ostrevan
