/*
 * Passes each call straight to the static reader or writer that its class names, with no check or
 * state of its own. BridgeJson and CallbackJson use one set of rules and EventHubJson another, so
 * behaviour changes belong in those rules.
 */
#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

Ref<System::Object> BridgeJson::Read(Ref<System::String> text)
{
    return Reader::ReadText(text);
}

Ref<System::String> BridgeJson::Write(Ref<System::Object> value)
{
    return Writer::WriteText(value);
}

Ref<System::Object> CallbackJson::Read(Ref<System::String> text)
{
    return Reader::ReadText(text);
}

Ref<System::String> CallbackJson::Write(Ref<System::Object> value)
{
    return Writer::WriteText(value);
}

Ref<System::Object> EventHubJson::Read(Ref<System::String> text)
{
    return Reader::ReadText(text);
}

Ref<System::String> EventHubJson::Write(Ref<System::Object> value)
{
    return Writer::WriteText(value);
}
} // namespace OstrevanDiagnostics
