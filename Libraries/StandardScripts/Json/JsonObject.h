#pragma once
// A JSON object node: members by key in insertion order. A removed member frees its position and the next
// addition takes the most recently freed one (the dictionary's own order); positions for the by-index
// accessors count in that order. A read of an absent key gives a placeholder that adds the member when
// written through; adding without a key stores under a fresh 36-character identifier. Main thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

namespace Ostrevan
{
class JsonObject : public JsonNode
{
    SCRIPT_CLASS(JsonObject, JsonNode)

public:
    using Members = System::Collections::Generic::Dictionary<System::String, JsonNode>;

    void Ctor();

    Ref<JsonNode> get_Item(Ref<System::String> key) override;
    void set_Item(Ref<System::String> key, Ref<JsonNode> value) override;
    Ref<JsonNode> get_Item(int32_t index) override;
    void set_Item(int32_t index, Ref<JsonNode> value) override;
    int32_t get_Count() override;
    bool get_IsObject() override { return true; }
    void Add(Ref<System::String> key, Ref<JsonNode> item) override;
    void Add(Ref<JsonNode> item) override { JsonNode::Add(item); } // under a fresh key
    Ref<JsonNode> Remove(Ref<System::String> key) override;
    Ref<JsonNode> Remove(int32_t index) override;
    Ref<JsonNode> Remove(Ref<JsonNode> node) override; // the first member == node (null-like matches null-like)
    Ref<System::Collections::Generic::List<JsonNode>> get_Children() override;
    JsonNodeType get_Tag() override { return JsonNodeType::Object; }
    Ref<JsonObject> get_AsObject() override;
    void SerializeBinary(Ref<System::IO::BinaryWriter> writer) override;

    // The members themselves, for the tree's own walkers (never null).
    SCRIPT_HIDDEN Members& GetMembers();
    // A fresh random identifier: 32 lower-case hexadecimal digits grouped 8-4-4-4-12.
    static Ref<System::String> NewKey();

private:
    // The key at a position in member order; null when the position is outside.
    Ref<System::String> KeyAt(int32_t index);

    Ref<Members> m_Dict;
};
} // namespace Ostrevan
