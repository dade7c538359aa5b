#pragma once
// NativeBridgeFacade: the script side of the native plug-in. The first request or listener operation
// of the process runs the native side's four start-up steps once (under initLock; a failing step leaves
// them to run again from the first next time); requests go out as record JSON through a timed call that
// logs one line per answered native call, and replies come back as records, error reports raising a
// BridgeException. Listener operations change NativeBridge's event registry under its lock. Any thread;
// requests take no lock, so two may be at the native side at once.
#include "Libraries/Diagnostics/NativeBridge/BridgeRecords.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <atomic>

namespace OstrevanDiagnostics
{
// How a native side delivers one message text.
using NativeMessageCallback = System::Action<System::String*>;

class NativeBridgeFacade : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(NativeBridgeFacade, QuarnEngine::MonoBehaviour)

public:
    // Also tags every bridge log line with this instance's class name.
    void Ctor();

    // Where the native side's by-name message delivery arrives: NativeBridge::OnEventMessage.
    void OnNativeEvent(Ref<System::String> text);

    Ref<BridgeReply> Query();
    // A null request raises NullReferenceException, after the start-up and before the native call.
    Ref<BridgeReply> QueryText(Ref<TextRequest> request);
    Ref<BridgeReply> QueryTextList(Ref<TextListRequest> request);
    Ref<BridgeReply> QueryFlag(Ref<FlagRequest> request);
    // The reply is only checked for an error report.
    void SendPair(Ref<PairRequest> request);

    // Adding registers one adapter a call, also for a handler already added; removing takes the first
    // adapter of an equal handler and keeps the event's list even when it empties.
    void AddPairListener(Ref<PairEventHandler> handler);
    void RemovePairListener(Ref<PairEventHandler> handler);
    void AddPairItemListener(Ref<PairItemEventHandler> handler);
    void RemovePairItemListener(Ref<PairItemEventHandler> handler);
    void AddEntryMapListener(Ref<EntryMapEventHandler> handler);
    void RemoveEntryMapListener(Ref<EntryMapEventHandler> handler);
    void AddItemListListener(Ref<ItemListEventHandler> handler);
    void RemoveItemListListener(Ref<ItemListEventHandler> handler);

    // The native side's steps and requests, in slot order.
    virtual void StartNative() = 0;
    virtual void ConnectCallbacks() = 0;
    virtual void ConnectEvents() = 0;
    virtual void ConfigureNative() = 0;
    virtual Ref<System::String> NativeQuery(Ref<System::String> request) = 0;
    virtual Ref<System::String> NativeQueryText(Ref<System::String> request) = 0;
    virtual Ref<System::String> NativeQueryTextList(Ref<System::String> request) = 0;
    virtual Ref<System::String> NativeQueryFlag(Ref<System::String> request) = 0;
    virtual Ref<System::String> NativeSendPair(Ref<System::String> request) = 0;

    // One flag for the process, shared by every facade; set once the four steps have all run.
    SCRIPT_HIDDEN static inline std::atomic<bool> initialized{false};
    static inline Ref<System::Object> initLock;

    SCRIPT_HIDDEN static constexpr const char* kQueryText = "{}";
    SCRIPT_HIDDEN static constexpr const char* kPairEvent = "pairEvent";
    SCRIPT_HIDDEN static constexpr const char* kPairItemEvent = "pairItemEvent";
    SCRIPT_HIDDEN static constexpr const char* kEntryMapEvent = "entryMapEvent";
    SCRIPT_HIDDEN static constexpr const char* kItemListEvent = "itemListEvent";
    SCRIPT_HIDDEN static constexpr const char* kTimingPrefix = "Native call took ";
    SCRIPT_HIDDEN static constexpr const char* kTimingSuffix = " ms.";

protected:
    void EnsureInitialized();
    Ref<System::String> TimedQuery(Ref<System::String> request);
    Ref<System::String> TimedQueryText(Ref<System::String> request);
    Ref<System::String> TimedQueryTextList(Ref<System::String> request);
    Ref<System::String> TimedQueryFlag(Ref<System::String> request);
    Ref<System::String> TimedSendPair(Ref<System::String> request);
};

// What the system runs, since no native half exists here: every request is answered with kQueryText.
class NativeBridgeStub final : public NativeBridgeFacade
{
    SCRIPT_CLASS(NativeBridgeStub, NativeBridgeFacade)

public:
    void Ctor();

    void StartNative() override {}
    void ConnectCallbacks() override {}
    void ConnectEvents() override {}
    void ConfigureNative() override {}
    Ref<System::String> NativeQuery(Ref<System::String> request) override;
    Ref<System::String> NativeQueryText(Ref<System::String> request) override;
    Ref<System::String> NativeQueryTextList(Ref<System::String> request) override;
    Ref<System::String> NativeQueryFlag(Ref<System::String> request) override;
    Ref<System::String> NativeSendPair(Ref<System::String> request) override;
};

// The one stub of the process (NativeBridge::get_Implementation), made on first use and never
// replaced; on no game object.
class NativeBridgeHolder final : public System::Object
{
    SCRIPT_CLASS(NativeBridgeHolder, System::Object)

public:
    static Ref<NativeBridgeFacade> get_instance();
};

// The start-up of a native side that reports through the callbacks handed to it.
class CallbackNativeBridge : public NativeBridgeFacade
{
    SCRIPT_CLASS(CallbackNativeBridge, NativeBridgeFacade)

public:
    void Ctor();

    void StartNative() override;
    // Hands the native side NativeBridge::OnCallbackMessage, kept alive in callbackHandler.
    void ConnectCallbacks() override;
    // Hands the native side NativeBridge::OnEventMessage, kept alive in eventHandler.
    void ConnectEvents() override;
    void ConfigureNative() override;

    virtual void NativeStart() = 0;
    virtual void NativeSetCallbackHandler(Ref<NativeMessageCallback> handler) = 0;
    virtual void NativeSetEventHandler(Ref<NativeMessageCallback> handler) = 0;
    virtual void NativeConfigure(Ref<System::String> configuration) = 0;

    // Raises NotSupportedException whatever the text.
    void FailNotSupported(Ref<System::String> text);

    Ref<NativeMessageCallback> callbackHandler;
    Ref<NativeMessageCallback> eventHandler;

    SCRIPT_HIDDEN static constexpr const char* kConfiguration = "{\"delivery\":\"callbacks\"}";
    SCRIPT_HIDDEN static constexpr const char* kNotSupported = "The native bridge does not support this on this platform.";
};

// The start-up of a native side that reports through by-name messages (OnNativeEvent).
class MessageNativeBridge : public NativeBridgeFacade
{
    SCRIPT_CLASS(MessageNativeBridge, NativeBridgeFacade)

public:
    void Ctor();

    void StartNative() override;
    void ConfigureNative() override;

    virtual void NativeStart() = 0;
    virtual void NativeConfigure(Ref<System::String> configuration) = 0;

    SCRIPT_HIDDEN static constexpr const char* kConfiguration = "{\"delivery\":\"messages\"}";
};
} // namespace OstrevanDiagnostics
