/*
 * Lets a chain of reads through missing members turn into real nodes on demand. Each unattached
 * read by position or key returns another placeholder whose container is the one before it. A
 * write at the end builds a node and passes it to Attach, which adds it to that container; when
 * the container is itself a placeholder, its Add builds an array or object and attaches that one
 * level up, until a real container is reached. From then on the members that read or write content
 * forward to m_Attached, so each of them tests it first.
 */
#include "Libraries/StandardScripts/Json/JsonLazyCreator.h"

#include "Libraries/StandardScripts/Json/JsonArray.h"
#include "Libraries/StandardScripts/Json/JsonBool.h"
#include "Libraries/StandardScripts/Json/JsonNumber.h"
#include "Libraries/StandardScripts/Json/JsonObject.h"

namespace Ostrevan
{
using ScriptRuntime::New;

void JsonLazyCreator::Ctor(Ref<JsonNode> node)
{
    JsonNode::Ctor();
    m_Node = node;
}

void JsonLazyCreator::Ctor(Ref<JsonNode> node, Ref<System::String> key)
{
    JsonNode::Ctor();
    m_Node = node;
    m_Key = key;
}

// Only a null key means "by position"; an empty one is still a key and reaches the keyed Add.
Ref<JsonLazyCreator> JsonLazyCreator::Create(JsonNode* container, Ref<System::String> key)
{
    return key.IsNull() ? New<JsonLazyCreator>(Ref<JsonNode>(container))
                        : New<JsonLazyCreator>(Ref<JsonNode>(container), key);
}

Ref<JsonNode> JsonLazyCreator::Attach(Ref<JsonNode> node)
{
    if (!m_Node.IsNull())
    {
        // The local reference keeps the container alive during the Add, while the cleared m_Node
        // ensures that this placeholder adds to it only once.
        Ref<JsonNode> container = static_cast<Ref<JsonNode>&&>(m_Node);
        m_Node = nullptr;
        if (m_Key.IsNull())
            container->Add(node);
        else
            container->Add(m_Key, node);
    }
    m_Attached = node;
    return node;
}

Ref<JsonNode> JsonLazyCreator::get_Item(int32_t index)
{
    if (!m_Attached.IsNull())
        return m_Attached->get_Item(index);
    // Nothing is attached by this read, and two such reads give two separate placeholders.
    return Create(this, nullptr);
}

// While unattached, the index plays no part: writing at position 5 gives an array whose one
// element is value.
void JsonLazyCreator::set_Item(int32_t index, Ref<JsonNode> value)
{
    if (!m_Attached.IsNull())
        return m_Attached->set_Item(index, value);
    Ref<JsonArray> array = New<JsonArray>();
    array->Add(value);
    Attach(array);
}

Ref<JsonNode> JsonLazyCreator::get_Item(Ref<System::String> key)
{
    if (!m_Attached.IsNull())
        return m_Attached->get_Item(key);
    return Create(this, key);
}

void JsonLazyCreator::set_Item(Ref<System::String> key, Ref<JsonNode> value)
{
    if (!m_Attached.IsNull())
        return m_Attached->set_Item(key, value);
    Ref<JsonObject> object = New<JsonObject>();
    object->Add(key, value);
    Attach(object);
}

void JsonLazyCreator::Add(Ref<JsonNode> item)
{
    if (!m_Attached.IsNull())
        return m_Attached->Add(item);
    Ref<JsonArray> array = New<JsonArray>();
    array->Add(item);
    Attach(array);
}

void JsonLazyCreator::Add(Ref<System::String> key, Ref<JsonNode> item)
{
    if (!m_Attached.IsNull())
        return m_Attached->Add(key, item);
    Ref<JsonObject> object = New<JsonObject>();
    object->Add(key, item);
    Attach(object);
}

double JsonLazyCreator::get_AsDouble()
{
    if (!m_Attached.IsNull())
        return m_Attached->get_AsDouble();
    Attach(New<JsonNumber>(0.0));
    return 0.0;
}

void JsonLazyCreator::set_AsDouble(double value)
{
    if (!m_Attached.IsNull())
        return m_Attached->set_AsDouble(value);
    Attach(New<JsonNumber>(value));
}

int32_t JsonLazyCreator::get_AsInt()
{
    // The unattached branch goes through get_AsDouble for its side effect as well, since that
    // attaches the zero.
    return m_Attached.IsNull() ? static_cast<int32_t>(get_AsDouble()) : m_Attached->get_AsInt();
}

void JsonLazyCreator::set_AsInt(int32_t value)
{
    set_AsDouble(value);
}

float JsonLazyCreator::get_AsFloat()
{
    return m_Attached.IsNull() ? static_cast<float>(get_AsDouble()) : m_Attached->get_AsFloat();
}

void JsonLazyCreator::set_AsFloat(float value)
{
    set_AsDouble(value);
}

bool JsonLazyCreator::get_AsBool()
{
    if (!m_Attached.IsNull())
        return m_Attached->get_AsBool();
    Attach(New<JsonBool>(false));
    return false;
}

void JsonLazyCreator::set_AsBool(bool value)
{
    if (!m_Attached.IsNull())
        return m_Attached->set_AsBool(value);
    Attach(New<JsonBool>(value));
}

// Once attached, the existing node decides the answer; a kind that keeps the base accessor, such
// as JsonBool, gives null here rather than being replaced by an array.
Ref<JsonArray> JsonLazyCreator::get_AsArray()
{
    if (!m_Attached.IsNull())
        return m_Attached->get_AsArray();
    Ref<JsonArray> array = New<JsonArray>();
    Attach(array);
    return array;
}

Ref<JsonObject> JsonLazyCreator::get_AsObject()
{
    if (!m_Attached.IsNull())
        return m_Attached->get_AsObject();
    Ref<JsonObject> object = New<JsonObject>();
    Attach(object);
    return object;
}

bool JsonLazyCreator::Equals(System::Object* other)
{
    return other == nullptr || other == this;
}

bool JsonLazyCreator::op_Equality(Ref<JsonLazyCreator> placeholder, Ref<System::Object> other)
{
    return other.IsNull() || other.Get() == placeholder.Get();
}

bool JsonLazyCreator::op_Inequality(Ref<JsonLazyCreator> placeholder, Ref<System::Object> other)
{
    return !op_Equality(placeholder, other);
}
} // namespace Ostrevan
