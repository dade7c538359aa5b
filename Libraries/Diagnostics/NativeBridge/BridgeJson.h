#pragma once
// The JSON text codec of the native bridge, in the three forms its users take: BridgeJson for the
// bridge's messages, records and facade, CallbackJson (the same behaviour) for the handlers of native
// plug-in callbacks, and EventHubJson for the event hub. Read gives dictionaries from text to object,
// lists of object, texts, 64-bit integers, doubles, booleans and null (JsonTextCodec.h says how lenient);
// Write takes those, arrays, the class library's dictionaries, characters, every number type and any
// other object (its text form in quotes), all as pure ASCII. EventHubJson's differences: JsonTextCodec.h's
// StrictWhiteSpaceJsonRules. Stateless; any thread.
#include "Libraries/Diagnostics/NativeBridge/JsonTextCodec.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class BridgeJson final : public System::Object
{
    SCRIPT_CLASS(BridgeJson, System::Object)

public:
    using Reader = JsonTextReader<LibraryJsonRules>;
    using Writer = JsonTextWriter<LibraryJsonRules>;

    static ScriptRuntime::Ref<System::Object> Read(ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> Write(ScriptRuntime::Ref<System::Object> value);
};

class CallbackJson final : public System::Object
{
    SCRIPT_CLASS(CallbackJson, System::Object)

public:
    using Reader = JsonTextReader<LibraryJsonRules>;
    using Writer = JsonTextWriter<LibraryJsonRules>;

    static ScriptRuntime::Ref<System::Object> Read(ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> Write(ScriptRuntime::Ref<System::Object> value);
};

class EventHubJson final : public System::Object
{
    SCRIPT_CLASS(EventHubJson, System::Object)

public:
    using Reader = JsonTextReader<StrictWhiteSpaceJsonRules>;
    using Writer = JsonTextWriter<StrictWhiteSpaceJsonRules>;

    static ScriptRuntime::Ref<System::Object> Read(ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> Write(ScriptRuntime::Ref<System::Object> value);
};
} // namespace OstrevanDiagnostics
