/*
 * Turns the cloud plugin's JSON texts into lists and dictionaries and back through CompactJson,
 * and reads single dictionary values as text.
 */
#include "Libraries/FileSystem/Cloud/CloudPluginKit.h"

#include "Libraries/StandardScripts/Json/CompactJson.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"

#include <string>

namespace OstrevanFiles
{
Ref<JsonList> CloudPluginKit::DecodeList(Ref<System::String> json)
{
    // The cast gives null, not an exception, when the root is another kind of value;
    // DecodeDictionary does the same.
    return ScriptRuntime::As<JsonList>(Ostrevan::CompactJson::Deserialize(json));
}

Ref<JsonDictionary> CloudPluginKit::DecodeDictionary(Ref<System::String> json)
{
    return ScriptRuntime::As<JsonDictionary>(Ostrevan::CompactJson::Deserialize(json));
}

Ref<System::String> CloudPluginKit::Encode(Ref<System::Object> value)
{
    return Ostrevan::CompactJson::Serialize(value);
}

Ref<System::String> CloudPluginKit::TextOf(Ref<JsonDictionary> dictionary, Ref<System::String> key)
{
    Ref<System::Object> value;
    // A missing key and a JSON null both give a null text, so callers cannot tell them apart.
    if (!dictionary->TryGetValue(key, ScriptRuntime::Out(value)) || value.IsNull())
        return Ref<System::String>();
    // The JSON reader's values: texts, and boxed booleans, whole numbers and doubles, written in the
    // invariant forms their parsers read back.
    if (ScriptRuntime::Is<bool>(value))
        return System::String::FromUtf8(ScriptRuntime::Unbox<bool>(value.Get()) ? "True" : "False");
    // Whole numbers avoid the double path, so large ones keep every digit.
    if (ScriptRuntime::Is<int64_t>(value))
        return System::String::FromUtf8(std::to_string(ScriptRuntime::Unbox<int64_t>(value.Get())));
    if (ScriptRuntime::Is<double>(value))
        return System::String::FromUtf8(Ostrevan::InvariantFormat::FormatRoundTrip(ScriptRuntime::Unbox<double>(value.Get())));
    // A text comes back as itself.
    return value->ToString();
}
} // namespace OstrevanFiles
