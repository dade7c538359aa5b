#pragma once
// Script classes of the native bridge tests: a listener that records what reached it, and can raise the
// bridge's error or another one from OnResult, or run a step of the test's inside it.
#include "Libraries/Diagnostics/NativeBridge/BridgeException.h"
#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/Diagnostics/NativeBridge/IBridgeListener.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace DiagnosticsTests
{
// Registers the classes below ("BridgeTests.dll"; Generated/BridgeTestScripts.cpp).
void RegisterBridgeTestScripts();

enum class ResultFailure
{
    None,
    BridgeError,
    OtherError,
};

class RecordingListener final : public System::Object, public OstrevanDiagnostics::IBridgeListener
{
    SCRIPT_CLASS(RecordingListener, System::Object)

public:
    void OnSignal() override
    {
        calls.push_back("signal");
        ++count;
    }
    void OnResult(ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> data) override
    {
        calls.push_back("result " + OstrevanDiagnostics::BridgeJson::Write(data)->ToUtf8());
        ++count;
        if (inside)
            inside();
        if (failure == ResultFailure::BridgeError)
            ScriptRuntime::Raise(ScriptRuntime::New<OstrevanDiagnostics::BridgeException>(SCRIPT_STR("listener failed")));
        if (failure == ResultFailure::OtherError)
            ScriptRuntime::ThrowInvalidOperation("listener broke");
    }
    void OnError(ScriptRuntime::Ref<OstrevanDiagnostics::BridgeException> error) override
    {
        calls.push_back("error " + error->GetMessage()->ToUtf8());
        ++count;
    }

    SCRIPT_HIDDEN std::vector<std::string> calls;
    SCRIPT_HIDDEN std::atomic<int> count{0};
    SCRIPT_HIDDEN ResultFailure failure = ResultFailure::None;
    SCRIPT_HIDDEN std::function<void()> inside;
};
} // namespace DiagnosticsTests
