#include "Libraries/Diagnostics/NativeBridge/NativeBridgeFacade.h"

#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/Diagnostics/NativeBridge/NativeBridge.h"
#include "StandIns/ScriptRuntime/Monitor.h"
#include "StandIns/ScriptRuntime/Stopwatch.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <mutex>
#include <string>

namespace OstrevanDiagnostics
{
using NativeRequest = Ref<System::String> (NativeBridgeFacade::*)(Ref<System::String>);

namespace
{
void MakeInitLock()
{
    static std::once_flag s_Made;
    std::call_once(s_Made, [] { NativeBridgeFacade::initLock = ScriptRuntime::New<BridgeLock>(); });
}

Ref<System::String> TimedCall(NativeBridgeFacade& facade, NativeRequest request, const Ref<System::String>& text)
{
    const Ref<System::Diagnostics::Stopwatch> watch = System::Diagnostics::Stopwatch::StartNew();
    Ref<System::String> reply = (facade.*request)(text);
    watch->Stop();
    if (NativeBridge::logger.IsNull())
        ScriptRuntime::ThrowNullReference();
    const int64_t elapsed = watch->get_ElapsedMilliseconds();
    NativeBridge::logger->Debug(System::String::FromUtf8(std::string(NativeBridgeFacade::kTimingPrefix) +
                                                         std::to_string(elapsed) + NativeBridgeFacade::kTimingSuffix));
    return reply;
}

template <class Request> Ref<System::String> RequestText(const Ref<Request>& request)
{
    if (request.IsNull())
        ScriptRuntime::ThrowNullReference();
    return request->ToJson();
}

template <class Adapter, class Handler> void AddListener(const char* eventName, const Ref<Handler>& handler)
{
    NativeBridge::AddEventListener(System::String::FromUtf8(eventName), ScriptRuntime::New<Adapter>(handler));
}

// The first adapter whose handler equals handler (both null counts as equal) leaves the event's list.
template <class Adapter, class Handler> void RemoveListener(const char* eventName, const Ref<Handler>& handler)
{
    NativeBridge::InitializeRegistries();
    const ScriptRuntime::MonitorLock hold(NativeBridge::eventListenersLock);
    Ref<NativeBridge::ListenerList> listeners;
    if (!NativeBridge::eventListeners->TryGetValue(System::String::FromUtf8(eventName), ScriptRuntime::Out(listeners)))
        return;
    for (int32_t i = 0; i < listeners->Count(); ++i)
    {
        const Ref<Adapter> adapter = ScriptRuntime::Cast<Adapter>((*listeners)[i]);
        const Ref<Handler>& held = adapter->action;
        const bool same = held.IsNull() ? handler.IsNull() : held->Equals(handler.GetObject());
        if (same)
        {
            listeners->RemoveAt(i);
            return;
        }
    }
}
} // namespace

void NativeBridgeFacade::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    NativeBridge::logger = ScriptRuntime::New<BridgeLogger>(GetType()->get_Name());
}

void NativeBridgeFacade::OnNativeEvent(Ref<System::String> text)
{
    NativeBridge::OnEventMessage(text);
}

void NativeBridgeFacade::EnsureInitialized()
{
    if (initialized.load(std::memory_order_acquire))
        return;
    MakeInitLock();
    const ScriptRuntime::MonitorLock hold(initLock);
    if (initialized.load(std::memory_order_acquire))
        return;
    StartNative();
    ConnectCallbacks();
    ConnectEvents();
    ConfigureNative();
    initialized.store(true, std::memory_order_release);
}

Ref<System::String> NativeBridgeFacade::TimedQuery(Ref<System::String> request)
{
    return TimedCall(*this, &NativeBridgeFacade::NativeQuery, request);
}
Ref<System::String> NativeBridgeFacade::TimedQueryText(Ref<System::String> request)
{
    return TimedCall(*this, &NativeBridgeFacade::NativeQueryText, request);
}
Ref<System::String> NativeBridgeFacade::TimedQueryTextList(Ref<System::String> request)
{
    return TimedCall(*this, &NativeBridgeFacade::NativeQueryTextList, request);
}
Ref<System::String> NativeBridgeFacade::TimedQueryFlag(Ref<System::String> request)
{
    return TimedCall(*this, &NativeBridgeFacade::NativeQueryFlag, request);
}
Ref<System::String> NativeBridgeFacade::TimedSendPair(Ref<System::String> request)
{
    return TimedCall(*this, &NativeBridgeFacade::NativeSendPair, request);
}

Ref<BridgeReply> NativeBridgeFacade::Query()
{
    EnsureInitialized();
    return BridgeReply::FromJson(TimedQuery(SCRIPT_STR(kQueryText)));
}

Ref<BridgeReply> NativeBridgeFacade::QueryText(Ref<TextRequest> request)
{
    EnsureInitialized();
    return BridgeReply::FromJson(TimedQueryText(RequestText(request)));
}

Ref<BridgeReply> NativeBridgeFacade::QueryTextList(Ref<TextListRequest> request)
{
    EnsureInitialized();
    return BridgeReply::FromJson(TimedQueryTextList(RequestText(request)));
}

Ref<BridgeReply> NativeBridgeFacade::QueryFlag(Ref<FlagRequest> request)
{
    EnsureInitialized();
    return BridgeReply::FromJson(TimedQueryFlag(RequestText(request)));
}

void NativeBridgeFacade::SendPair(Ref<PairRequest> request)
{
    EnsureInitialized();
    const Ref<System::String> reply = TimedSendPair(RequestText(request));
    BridgeRecord::ThrowIfError(ScriptRuntime::As<BridgeRecord::DataObject>(BridgeJson::Read(reply)));
}

void NativeBridgeFacade::AddPairListener(Ref<PairEventHandler> handler)
{
    EnsureInitialized();
    AddListener<PairEventListener>(kPairEvent, handler);
}
void NativeBridgeFacade::RemovePairListener(Ref<PairEventHandler> handler)
{
    EnsureInitialized();
    RemoveListener<PairEventListener>(kPairEvent, handler);
}
void NativeBridgeFacade::AddPairItemListener(Ref<PairItemEventHandler> handler)
{
    EnsureInitialized();
    AddListener<PairItemEventListener>(kPairItemEvent, handler);
}
void NativeBridgeFacade::RemovePairItemListener(Ref<PairItemEventHandler> handler)
{
    EnsureInitialized();
    RemoveListener<PairItemEventListener>(kPairItemEvent, handler);
}
void NativeBridgeFacade::AddEntryMapListener(Ref<EntryMapEventHandler> handler)
{
    EnsureInitialized();
    AddListener<EntryMapEventListener>(kEntryMapEvent, handler);
}
void NativeBridgeFacade::RemoveEntryMapListener(Ref<EntryMapEventHandler> handler)
{
    EnsureInitialized();
    RemoveListener<EntryMapEventListener>(kEntryMapEvent, handler);
}
void NativeBridgeFacade::AddItemListListener(Ref<ItemListEventHandler> handler)
{
    EnsureInitialized();
    AddListener<ItemListEventListener>(kItemListEvent, handler);
}
void NativeBridgeFacade::RemoveItemListListener(Ref<ItemListEventHandler> handler)
{
    EnsureInitialized();
    RemoveListener<ItemListEventListener>(kItemListEvent, handler);
}

void NativeBridgeStub::Ctor()
{
    NativeBridgeFacade::Ctor();
}
Ref<System::String> NativeBridgeStub::NativeQuery(Ref<System::String>)
{
    return SCRIPT_STR(kQueryText);
}
Ref<System::String> NativeBridgeStub::NativeQueryText(Ref<System::String>)
{
    return SCRIPT_STR(kQueryText);
}
Ref<System::String> NativeBridgeStub::NativeQueryTextList(Ref<System::String>)
{
    return SCRIPT_STR(kQueryText);
}
Ref<System::String> NativeBridgeStub::NativeQueryFlag(Ref<System::String>)
{
    return SCRIPT_STR(kQueryText);
}
Ref<System::String> NativeBridgeStub::NativeSendPair(Ref<System::String>)
{
    return SCRIPT_STR(kQueryText);
}

Ref<NativeBridgeFacade> NativeBridgeHolder::get_instance()
{
    static const Ref<NativeBridgeFacade> s_Instance = ScriptRuntime::New<NativeBridgeStub>();
    return s_Instance;
}

void CallbackNativeBridge::Ctor()
{
    NativeBridgeFacade::Ctor();
}
void CallbackNativeBridge::StartNative()
{
    NativeStart();
}
void CallbackNativeBridge::ConnectCallbacks()
{
    callbackHandler = NativeMessageCallback::Static<&NativeBridge::OnCallbackMessage>();
    NativeSetCallbackHandler(callbackHandler);
}
void CallbackNativeBridge::ConnectEvents()
{
    eventHandler = NativeMessageCallback::Static<&NativeBridge::OnEventMessage>();
    NativeSetEventHandler(eventHandler);
}
void CallbackNativeBridge::ConfigureNative()
{
    NativeConfigure(SCRIPT_STR(kConfiguration));
}
void CallbackNativeBridge::FailNotSupported(Ref<System::String>)
{
    ScriptRuntime::ThrowNotSupported(kNotSupported);
}

void MessageNativeBridge::Ctor()
{
    NativeBridgeFacade::Ctor();
}
void MessageNativeBridge::StartNative()
{
    NativeStart();
}
void MessageNativeBridge::ConfigureNative()
{
    NativeConfigure(SCRIPT_STR(kConfiguration));
}
} // namespace OstrevanDiagnostics
