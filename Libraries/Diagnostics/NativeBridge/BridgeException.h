#pragma once
// The native bridge's error: an error report of the native side, a malformed result message, or a
// record's field that does not convert. Without a message it carries the application error's default.
#include "Packages/Veldtype/util/VLD_GenericHelpers.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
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

// The records' base: what every record of the bridge's messages shares (BridgeRecords.h).
class BridgeRecord : public System::Object
{
    SCRIPT_CLASS(BridgeRecord, System::Object)

public:
    using DataObject = System::Collections::Generic::Dictionary<System::String, System::Object>;

    // A new data object with one entry per field, null-valued ones included.
    virtual ScriptRuntime::Ref<DataObject> ToDictionary() = 0;

    // The records' nested collections as data objects: a null element or value raises
    // NullReferenceException.
    template <class R>
    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::Collections::Generic::List<System::Object>>
    ToDictionaryList(const ScriptRuntime::Ref<System::Collections::Generic::List<R>>& list)
    {
        return Veldtype::ToDictionaryList(list);
    }
    template <class R>
    SCRIPT_HIDDEN static ScriptRuntime::Ref<DataObject>
    ToDictionaryMap(const ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, R>>& map)
    {
        return Veldtype::ToDictionaryMap(map);
    }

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
