#pragma once
// Script classes of the native bridge tests: a listener that records what reached it, and can raise the
// bridge's error or another one from OnResult, or run a step of the test's inside it; a collector of the
// records event handlers get; and a test native side that answers requests from a table and posts
// results and events through the handlers the facade gave it.
#include "Libraries/Diagnostics/NativeBridge/BridgeException.h"
#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/Diagnostics/NativeBridge/IBridgeListener.h"
#include "Libraries/Diagnostics/NativeBridge/NativeBridgeFacade.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace DiagnosticsTests
{
// Registers the classes below ("BridgeTests.dll"; Generated/BridgeTestScripts.cpp).
void RegisterBridgeTestScripts();
// RegisterBridgeTestScripts once for the whole test binary, whichever suite asks first.
inline void RegisterBridgeTestScriptsOnce()
{
    static const bool s_Registered = (RegisterBridgeTestScripts(), true);
    (void)s_Registered;
}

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

// Counts the records its handlers receive; Bind its methods to make equal handlers.
class EventCollector final : public System::Object
{
    SCRIPT_CLASS(EventCollector, System::Object)

public:
    void OnPair(ScriptRuntime::Ref<OstrevanDiagnostics::PairEvent> record)
    {
        lastHead = record.IsNull() || record->head.IsNull() ? "" : record->head->ToUtf8();
        ++count;
    }
    void OnItemList(ScriptRuntime::Ref<OstrevanDiagnostics::ItemListEvent> record) { ++count; }

    SCRIPT_HIDDEN std::atomic<int> count{0};
    SCRIPT_HIDDEN std::string lastHead;
};

// The native half the player never has: each step and request is recorded in order, a request's reply
// comes from replies (by request text; "{}" otherwise), and a step or request named in failing raises.
class TableNativeBridge final : public OstrevanDiagnostics::CallbackNativeBridge
{
    SCRIPT_CLASS(TableNativeBridge, OstrevanDiagnostics::CallbackNativeBridge)

public:
    void Ctor() { CallbackNativeBridge::Ctor(); }

    void NativeStart() override { Step("start"); }
    void NativeSetCallbackHandler(ScriptRuntime::Ref<OstrevanDiagnostics::NativeMessageCallback> handler) override
    {
        Step("callbacks");
        nativeCallback = handler;
    }
    void NativeSetEventHandler(ScriptRuntime::Ref<OstrevanDiagnostics::NativeMessageCallback> handler) override
    {
        Step("events");
        nativeEvents = handler;
    }
    void NativeConfigure(ScriptRuntime::Ref<System::String> configuration) override { Step("configure " + configuration->ToUtf8()); }
    ScriptRuntime::Ref<System::String> NativeQuery(ScriptRuntime::Ref<System::String> request) override { return Answer("query", request); }
    ScriptRuntime::Ref<System::String> NativeQueryText(ScriptRuntime::Ref<System::String> request) override { return Answer("text", request); }
    ScriptRuntime::Ref<System::String> NativeQueryTextList(ScriptRuntime::Ref<System::String> request) override { return Answer("list", request); }
    ScriptRuntime::Ref<System::String> NativeQueryFlag(ScriptRuntime::Ref<System::String> request) override { return Answer("flag", request); }
    ScriptRuntime::Ref<System::String> NativeSendPair(ScriptRuntime::Ref<System::String> request) override { return Answer("pair", request); }

    // What the native side sends back through the handlers it was given.
    SCRIPT_HIDDEN void PostResult(const std::string& text) { nativeCallback->Invoke(System::String::FromUtf8(text).Get()); }
    SCRIPT_HIDDEN void PostEvent(const std::string& text) { nativeEvents->Invoke(System::String::FromUtf8(text).Get()); }
    SCRIPT_HIDDEN std::vector<std::string> Steps()
    {
        const std::lock_guard<std::mutex> hold(m_Lock);
        return steps;
    }

    ScriptRuntime::Ref<OstrevanDiagnostics::NativeMessageCallback> nativeCallback;
    ScriptRuntime::Ref<OstrevanDiagnostics::NativeMessageCallback> nativeEvents;
    SCRIPT_HIDDEN std::vector<std::string> steps;
    SCRIPT_HIDDEN std::map<std::string, std::string> replies;
    SCRIPT_HIDDEN std::string failing;

private:
    SCRIPT_HIDDEN void Step(const std::string& step)
    {
        {
            const std::lock_guard<std::mutex> hold(m_Lock);
            steps.push_back(step);
        }
        if (failing == step)
            ScriptRuntime::ThrowInvalidOperation("native step failed");
    }
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> Answer(const std::string& name, const ScriptRuntime::Ref<System::String>& request)
    {
        const std::string text = request->ToUtf8();
        Step(name + " " + text);
        const auto reply = replies.find(text);
        return System::String::FromUtf8(reply == replies.end() ? "{}" : reply->second);
    }

    SCRIPT_HIDDEN std::mutex m_Lock;
};

// A native side reached through by-name messages: its steps in order, every request answered "{}".
class MessageNativeSide final : public OstrevanDiagnostics::MessageNativeBridge
{
    SCRIPT_CLASS(MessageNativeSide, OstrevanDiagnostics::MessageNativeBridge)

public:
    void Ctor() { MessageNativeBridge::Ctor(); }

    void NativeStart() override { steps += "start; "; }
    void ConnectCallbacks() override { steps += "callbacks; "; }
    void ConnectEvents() override { steps += "events; "; }
    void NativeConfigure(ScriptRuntime::Ref<System::String> configuration) override { steps += "configure " + configuration->ToUtf8(); }
    ScriptRuntime::Ref<System::String> NativeQuery(ScriptRuntime::Ref<System::String> request) override { return Reply(); }
    ScriptRuntime::Ref<System::String> NativeQueryText(ScriptRuntime::Ref<System::String> request) override { return Reply(); }
    ScriptRuntime::Ref<System::String> NativeQueryTextList(ScriptRuntime::Ref<System::String> request) override { return Reply(); }
    ScriptRuntime::Ref<System::String> NativeQueryFlag(ScriptRuntime::Ref<System::String> request) override { return Reply(); }
    ScriptRuntime::Ref<System::String> NativeSendPair(ScriptRuntime::Ref<System::String> request) override { return Reply(); }

    SCRIPT_HIDDEN std::string steps;

private:
    static ScriptRuntime::Ref<System::String> Reply() { return SCRIPT_STR("{}"); }
};
} // namespace DiagnosticsTests
