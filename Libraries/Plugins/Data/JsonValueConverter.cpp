/*
 * Converts both ways between JSON nodes and plain runtime values by recursion. Reader walks the
 * nodes, its Value choosing the kind and calling Dictionary or List, which call Value again for
 * their contents; Writer mirrors this, appending to one output string. The public methods make a
 * fresh Reader or Writer for a call, so depth, open containers and output start empty, and a
 * failure part way returns no partial result.
 */
#include "Libraries/Plugins/Data/JsonValueConverter.h"

#include "Libraries/StandardScripts/Json/JsonObject.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>
#include <vector>

namespace OstrevanPlugins
{
namespace
{
using Ostrevan::JsonNode;

constexpr char16_t kQuote[] = u"\"";
constexpr char16_t kSeparator[] = u",";
constexpr char16_t kObjectOpen[] = u"{";
constexpr char16_t kObjectClose[] = u"}";
constexpr char16_t kListOpen[] = u"[";
constexpr char16_t kListClose[] = u"]";
// With kQuote this frames a key: for key a and value 1 the pieces are a quote, a, this text and 1,
// giving "a":1.
constexpr char16_t kEntryBetween[] = u"\":"; // the entry "{0}":{1}, with kQuote before the key

// Being noreturn, it lets Reader::Value end on a call to it without a return value.
[[noreturn]] void Fail(const char* message)
{
    ScriptRuntime::RaiseNew<System::Exception>(message);
}

struct Reader
{
    // Containers being read at the moment; Enter raises it, and Dictionary and List lower it when
    // they finish.
    int32_t depth = 0;

    // Numbers come back as boxed doubles, whole or not, so 3 is read as 3.0. A JSON null gives a
    // null reference, whereas a missing node is an error.
    Ref<System::Object> Value(const Ref<JsonNode>& node)
    {
        if (!node)
            Fail("JSON value conversion: a node is missing");
        if (node->get_IsNumber())
            return ScriptRuntime::Box(node->get_AsDouble());
        if (node->get_IsBoolean())
            return ScriptRuntime::Box(node->get_AsBool());
        if (node->get_IsString())
            return node->get_Value();
        if (node->get_IsObject())
            return Dictionary(node);
        if (node->get_IsArray())
            return List(node);
        if (node->get_IsNull())
            return nullptr;
        Fail("JSON value conversion: a node of no known kind");
    }

    Ref<JsonValueConverter::ValueMap> Dictionary(const Ref<JsonNode>& node)
    {
        Enter();
        Ref<JsonValueConverter::ValueMap> result = ScriptRuntime::New<JsonValueConverter::ValueMap>();
        // The node is tested here as well because ToDictionary passes its caller's node straight
        // in, without the kind test that Value makes.
        Ref<Ostrevan::JsonObject> object = node ? node->get_AsObject() : nullptr;
        if (!object)
            Fail("JSON value conversion: the node is no object");
        for (const auto& member : object->GetMembers())
            result->Add(member.get_Key(), Value(member.get_Value()));
        --depth;
        return result;
    }

    Ref<JsonValueConverter::ValueList> List(const Ref<JsonNode>& node)
    {
        Enter();
        if (!node || !node->get_IsArray())
            Fail("JSON value conversion: the node is no array");
        Ref<JsonValueConverter::ValueList> result = ScriptRuntime::New<JsonValueConverter::ValueList>();
        for (int32_t i = 0; i < node->get_Count(); ++i)
            result->Add(Value(node->get_Item(i)));
        --depth;
        return result;
    }

    void Enter()
    {
        // Counts before comparing: the 512th nested container passes and the 513th raises.
        if (++depth > JsonValueConverter::kMaxDepth)
            Fail("JSON value conversion: nested too deeply");
    }
};

struct Writer
{
    // The containers being written, outermost first. Each is popped when its closing bracket is
    // written, so one list may appear twice side by side, but not inside itself.
    std::vector<System::Object*> open;
    std::u16string output;

    void Value(System::Object* value)
    {
        // A null inside a container raises too, so a dictionary read from {"a":null} cannot be
        // written back.
        if (value == nullptr)
            ScriptRuntime::ThrowNullReference("JSON value conversion: a value is none");
        if (ScriptRuntime::Is<System::String>(value))
        {
            output += kQuote;
            output += static_cast<System::String*>(value)->View();
            output += kQuote;
        }
        else if (ScriptRuntime::Is<JsonValueConverter::ValueMap>(value))
            Dictionary(static_cast<JsonValueConverter::ValueMap*>(value));
        else if (ScriptRuntime::Is<JsonValueConverter::ValueList>(value))
            List(static_cast<JsonValueConverter::ValueList*>(value));
        else
            output += System::String::FromUtf8(ScriptRuntime::FormatValueToUtf8(value, {}))->View();
    }

    void Dictionary(JsonValueConverter::ValueMap* dictionary)
    {
        Enter(dictionary);
        output += kObjectOpen;
        bool first = true;
        for (const auto& entry : *dictionary)
        {
            if (!first)
                output += kSeparator;
            first = false;
            output += kQuote;
            // An entry whose key is null is written with an empty name.
            if (entry.get_Key())
                output += entry.get_Key()->View();
            output += kEntryBetween;
            Value(entry.get_Value().GetObject());
        }
        output += kObjectClose;
        open.pop_back();
    }

    void List(JsonValueConverter::ValueList* list)
    {
        Enter(list);
        output += kListOpen;
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            if (i > 0)
                output += kSeparator;
            Value((*list)[i].GetObject());
        }
        output += kListClose;
        open.pop_back();
    }

    void Enter(System::Object* container)
    {
        // Compares identity, not contents, and comes before the depth test, so a cycle is reported
        // as such instead of as deep nesting.
        for (System::Object* outer : open)
            if (outer == container)
                Fail("JSON value conversion: a value holds itself");
        // Tested before the push: with 512 containers open the next is refused, the same limit as
        // in Reader.
        if (open.size() >= static_cast<size_t>(JsonValueConverter::kMaxDepth))
            Fail("JSON value conversion: nested too deeply");
        open.push_back(container);
    }
};
} // namespace

Ref<JsonValueConverter::ValueMap> JsonValueConverter::Parse(Ref<System::String> text)
{
    Ref<JsonNode> node = JsonNode::Parse(text);
    // Rejects a text such as [1] here, with a message about the top level, before any conversion
    // starts.
    if (!node || !node->get_IsObject())
        Fail("JSON value conversion: the text holds no object at its top level");
    return ToDictionary(node);
}

Ref<JsonValueConverter::ValueMap> JsonValueConverter::ToDictionary(Ref<JsonNode> node)
{
    return Reader().Dictionary(node);
}

Ref<JsonValueConverter::ValueList> JsonValueConverter::ToList(Ref<JsonNode> node)
{
    return Reader().List(node);
}

Ref<System::Object> JsonValueConverter::ToValue(Ref<JsonNode> node)
{
    return Reader().Value(node);
}

Ref<System::String> JsonValueConverter::DictionaryToText(Ref<ValueMap> dictionary)
{
    Writer writer;
    // Writer::Dictionary dereferences its argument, so null has to be stopped here; ValueToText
    // leaves that test to Writer::Value.
    if (!dictionary)
        ScriptRuntime::ThrowNullReference("JSON value conversion: the dictionary is none");
    writer.Dictionary(dictionary.Get());
    return System::String::New(writer.output);
}

Ref<System::String> JsonValueConverter::ValueToText(Ref<System::Object> value)
{
    Writer writer;
    writer.Value(value.GetObject());
    return System::String::New(writer.output);
}

Ref<System::String> JsonValueConverter::ListToText(Ref<ValueList> list)
{
    Writer writer;
    if (!list)
        ScriptRuntime::ThrowNullReference("JSON value conversion: the list is none");
    writer.List(list.Get());
    return System::String::New(writer.output);
}
} // namespace OstrevanPlugins
