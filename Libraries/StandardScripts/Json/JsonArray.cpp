#include "Libraries/StandardScripts/Json/JsonArray.h"

#include "Libraries/StandardScripts/Json/JsonLazyCreator.h"
#include "Libraries/StandardScripts/Json/JsonTreeWalk.h"

namespace Ostrevan
{
using System::Collections::Generic::List;

void JsonArray::Ctor()
{
    JsonNode::Ctor();
    Elements();
}

List<JsonNode>& JsonArray::Elements()
{
    if (m_List.IsNull())
        m_List = ScriptRuntime::New<List<JsonNode>>();
    return *m_List;
}

Ref<JsonNode> JsonArray::get_Item(int32_t index)
{
    List<JsonNode>& elements = Elements();
    if (index < 0 || index >= elements.Count())
        return JsonLazyCreator::Create(this, nullptr);
    return elements[index];
}

void JsonArray::set_Item(int32_t index, Ref<JsonNode> value)
{
    List<JsonNode>& elements = Elements();
    if (index < 0 || index >= elements.Count())
        elements.Add(Storable(value));
    else
        elements.Set(index, Storable(value));
}

Ref<JsonNode> JsonArray::get_Item(Ref<System::String>)
{
    return JsonLazyCreator::Create(this, nullptr);
}

void JsonArray::set_Item(Ref<System::String>, Ref<JsonNode> value)
{
    Elements().Add(Storable(value));
}

int32_t JsonArray::get_Count()
{
    return Elements().Count();
}

void JsonArray::Add(Ref<System::String>, Ref<JsonNode> item)
{
    Elements().Add(Storable(std::move(item)));
}

Ref<JsonNode> JsonArray::Remove(int32_t index)
{
    List<JsonNode>& elements = Elements();
    if (index < 0 || index >= elements.Count())
        return nullptr;
    Ref<JsonNode> removed = elements[index];
    elements.RemoveAt(index);
    return removed;
}

Ref<JsonNode> JsonArray::Remove(Ref<JsonNode> node)
{
    Elements().Remove(node);
    return node;
}

Ref<List<JsonNode>> JsonArray::get_Children()
{
    Ref<List<JsonNode>> children = ScriptRuntime::New<List<JsonNode>>();
    for (const Ref<JsonNode>& element : Elements())
        children->Add(element);
    return children;
}

Ref<JsonArray> JsonArray::get_AsArray()
{
    return Ref<JsonArray>(this);
}

void JsonArray::SerializeBinary(Ref<System::IO::BinaryWriter> writer)
{
    JsonTreeWalk::WriteBinary(this, writer.Get());
}
} // namespace Ostrevan
