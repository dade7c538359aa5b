#pragma once
// The placeholder a missing member reads as: detached until the first write through it, which makes the
// node the write needs (an array for a write by position, an object for one by key, a number or boolean
// for a typed write or read) and adds it to the container it came from. The placeholder then remembers
// that node, so later writes and reads through it reach the node it attached, never the container again.
// Main thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"

namespace Ostrevan
{
class JsonLazyCreator : public JsonNode
{
    SCRIPT_CLASS(JsonLazyCreator, JsonNode)

public:
    void Ctor(Ref<JsonNode> node);
    void Ctor(Ref<JsonNode> node, Ref<System::String> key);
    // A placeholder on container, under key when key is not null.
    static Ref<JsonLazyCreator> Create(JsonNode* container, Ref<System::String> key);

    Ref<JsonNode> get_Item(int32_t index) override;
    void set_Item(int32_t index, Ref<JsonNode> value) override;
    Ref<JsonNode> get_Item(Ref<System::String> key) override;
    void set_Item(Ref<System::String> key, Ref<JsonNode> value) override;
    void Add(Ref<JsonNode> item) override;
    void Add(Ref<System::String> key, Ref<JsonNode> item) override;
    JsonNodeType get_Tag() override { return JsonNodeType::None; }
    double get_AsDouble() override;
    void set_AsDouble(double value) override;
    int32_t get_AsInt() override;
    void set_AsInt(int32_t value) override;
    float get_AsFloat() override;
    void set_AsFloat(float value) override;
    bool get_AsBool() override;
    void set_AsBool(bool value) override;
    Ref<JsonArray> get_AsArray() override;
    Ref<JsonObject> get_AsObject() override;
    // Equal to no object and to itself.
    bool Equals(System::Object* other) override;
    static bool op_Equality(Ref<JsonLazyCreator> placeholder, Ref<System::Object> other);
    static bool op_Inequality(Ref<JsonLazyCreator> placeholder, Ref<System::Object> other);
    SCRIPT_HIDDEN void AppendScalarText(std::u16string&) override {}

private:
    // Adds node to the container (under the key when there is one) and remembers it. Returns node.
    Ref<JsonNode> Attach(Ref<JsonNode> node);

    Ref<JsonNode> m_Node;         // the container; null once attached
    Ref<System::String> m_Key;    // null for a placeholder asked for by position
    Ref<JsonNode> m_Attached;     // the node the first write made
};
} // namespace Ostrevan
