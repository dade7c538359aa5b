#pragma once
// The native bridge's error: an error report of the native side, a malformed result message, or a
// record's field that does not convert. Without a message it carries the application error's default.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class BridgeException : public System::ApplicationException
{
    SCRIPT_CLASS(BridgeException, System::ApplicationException)

public:
    void Ctor();
    void Ctor(ScriptRuntime::Ref<System::String> message);
    void Ctor(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::Exception> innerException);

    SCRIPT_HIDDEN static constexpr const char* kDefaultMessage = "Error in the application.";
};

// The records' base: what every record of the bridge's messages shares.
class BridgeRecord : public System::Object
{
    SCRIPT_CLASS(BridgeRecord, System::Object)

public:
    // Raises a BridgeException when data is an error report (it holds kErrorKey): with the error text
    // as its message when that is a text, else the default message. Null data raises
    // NullReferenceException.
    static void ThrowIfError(ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> data);

    SCRIPT_HIDDEN static constexpr const char* kErrorKey = "error";
};

// The full text of an error as the bridge logs it: type and message of it and of each inner error,
// then its stack trace.
std::string BridgeErrorText(System::Exception* error);
} // namespace OstrevanDiagnostics
