#pragma once
// What the cloud plugin's script side takes from its platform kit: the JSON decoding of the plugin's
// texts into lists, dictionaries and records and the encoding of values into JSON text (both the
// standard library's CompactJson, so there is one reader), and the registration that puts the message
// receiver into the scene under the name the plugin addresses. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanFiles
{
using ScriptRuntime::Ref;
using JsonList = System::Collections::Generic::List<System::Object>;
using JsonDictionary = System::Collections::Generic::Dictionary<System::String, System::Object>;

class CloudPluginKit : public System::Object
{
    SCRIPT_CLASS(CloudPluginKit, System::Object)

public:
    // Null when the text is null or does not decode to that shape.
    static Ref<JsonList> DecodeList(Ref<System::String> json);
    static Ref<JsonDictionary> DecodeDictionary(Ref<System::String> json);
    static Ref<System::String> Encode(Ref<System::Object> value);
    // The value's text form ("True" or "False" for booleans, invariant numbers), or null for a missing
    // or null value.
    static Ref<System::String> TextOf(Ref<JsonDictionary> dictionary, Ref<System::String> key);
};
} // namespace OstrevanFiles
