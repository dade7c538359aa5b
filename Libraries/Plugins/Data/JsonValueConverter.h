#pragma once
// JsonValueConverter: JSON text read into plain values (a dictionary by text key, a list, a double, a
// boolean, a text, none) through the JSON node library, and plain values written back by concatenation.
// The writer does no escaping and writes booleans and numbers by their own text form, so its output is
// JSON only for texts without quotes and values other than booleans and none. Nesting deeper than
// kMaxDepth, or a value holding itself, raises System.Exception rather than running out of stack. Main
// thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class JsonConversionError : public System::Exception
{
    SCRIPT_CLASS(JsonConversionError, System::Exception)

public:
    void Ctor(Ref<System::String> message) { System::Exception::Ctor(message); }
};

class JsonValueConverter : public System::Object
{
    SCRIPT_CLASS(JsonValueConverter, System::Object)

public:
    using ValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;
    using ValueList = System::Collections::Generic::List<System::Object>;
    static constexpr int32_t kMaxDepth = 512;

    // The text's top-level object; any other top level raises System.Exception.
    static Ref<ValueMap> Parse(Ref<System::String> text);
    static Ref<ValueMap> ToDictionary(Ref<Ostrevan::JsonNode> node);
    static Ref<ValueList> ToList(Ref<Ostrevan::JsonNode> node);
    static Ref<System::Object> ToValue(Ref<Ostrevan::JsonNode> node);

    static Ref<System::String> DictionaryToText(Ref<ValueMap> dictionary);
    // None raises NullReferenceException.
    static Ref<System::String> ValueToText(Ref<System::Object> value);
    static Ref<System::String> ListToText(Ref<ValueList> list);
};
} // namespace OstrevanPlugins
