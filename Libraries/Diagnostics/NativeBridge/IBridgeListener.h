#pragma once
// What waits for the native side: a pending result or a named event's listener, in slot order.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class BridgeException;

class IBridgeListener
{
    SCRIPT_INTERFACE(IBridgeListener)

public:
    // An event arrived without data.
    virtual void OnSignal() = 0;
    // A result, or an event with data, arrived.
    virtual void OnResult(ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> data) = 0;
    // The awaited result was an error report, or handling it raised the bridge's error.
    virtual void OnError(ScriptRuntime::Ref<BridgeException> error) = 0;
};
} // namespace OstrevanDiagnostics
