/*
 * Turns error reports found in the bridge's messages into raised exceptions and writes exceptions
 * out as log text. ThrowIfError looks for the error key in a message's data and raises through the
 * constructors here, so data without that key passes and the caller goes on.
 */
#include "Libraries/Diagnostics/NativeBridge/BridgeException.h"

#include "StandIns/ScriptRuntime/Dictionary.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

void BridgeException::Ctor()
{
    System::ApplicationException::Ctor(System::String::FromUtf8(kDefaultMessage));
}

void BridgeException::Ctor(Ref<System::String> message)
{
    System::ApplicationException::Ctor(message);
}

void BridgeException::Ctor(Ref<System::String> message, Ref<System::Exception> innerException)
{
    System::ApplicationException::Ctor(message, innerException);
}

void BridgeRecord::ThrowIfError(Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> data)
{
    if (data.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<System::Object> error;
    if (!data->TryGetValue(SCRIPT_STR(kErrorKey), ScriptRuntime::Out(error)))
        return;
    // The cast gives null for a null value and for one that is no text, so an error of 5 still
    // raises, with the default message.
    const Ref<System::String> message = ScriptRuntime::As<System::String>(error);
    ScriptRuntime::Raise(message.IsNull() ? ScriptRuntime::New<BridgeException>()
                                          : ScriptRuntime::New<BridgeException>(message));
}

std::string BridgeErrorText(System::Exception* error)
{
    std::string text = error->ToString()->ToUtf8();
    // Inner errors follow from the outermost inwards, each after an arrow; the stack trace is the
    // outer error's alone.
    for (Ref<System::Exception> inner = error->GetInnerException(); !inner.IsNull(); inner = inner->GetInnerException())
        text += " ---> " + inner->ToString()->ToUtf8();
    const Ref<System::String> trace = error->GetStackTrace();
    if (!trace.IsNull())
        text += "\n" + trace->ToUtf8();
    return text;
}
} // namespace OstrevanDiagnostics
