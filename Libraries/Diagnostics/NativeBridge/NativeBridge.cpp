#include "Libraries/Diagnostics/NativeBridge/NativeBridge.h"

#include "Libraries/Diagnostics/NativeBridge/BridgeException.h"
#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/Diagnostics/NativeBridge/NativeBridgeFacade.h"
#include "StandIns/ScriptRuntime/Monitor.h"

#include <mutex>

namespace OstrevanDiagnostics
{
using ScriptRuntime::ManagedException;
using ScriptRuntime::MonitorLock;
using ScriptRuntime::Ref;

namespace
{
// The message as a JSON object; NullReferenceException for anything else.
Ref<NativeBridge::DataObject> ReadMessage(const Ref<System::String>& text)
{
    Ref<NativeBridge::DataObject> message = ScriptRuntime::As<NativeBridge::DataObject>(BridgeJson::Read(text));
    if (message.IsNull())
        ScriptRuntime::ThrowNullReference();
    return message;
}

const Ref<BridgeLogger>& RequireLogger()
{
    if (NativeBridge::logger.IsNull())
        ScriptRuntime::ThrowNullReference();
    return NativeBridge::logger;
}

void LogFailure(const char* prefix, System::Exception* error)
{
    RequireLogger()->Debug(System::String::FromUtf8(prefix + BridgeErrorText(error)));
}
} // namespace

void NativeBridge::InitializeRegistries()
{
    static std::once_flag s_Made;
    std::call_once(s_Made,
                   []
                   {
                       pendingCallbacks = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, IBridgeListener>>();
                       pendingCallbacksLock = ScriptRuntime::New<BridgeLock>();
                       eventListeners = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, ListenerList>>();
                       eventListenersLock = ScriptRuntime::New<BridgeLock>();
                   });
}

Ref<NativeBridgeFacade> NativeBridge::get_Implementation()
{
    return NativeBridgeHolder::get_instance();
}

void NativeBridge::OnCallbackMessage(Ref<System::String> text)
{
    InitializeRegistries();
    RequireLogger()->Debug(SCRIPT_STR(kResultArrived));
    const Ref<DataObject> message = ReadMessage(text);
    try
    {
        const Ref<System::String> callbackId = ScriptRuntime::As<System::String>(message->get_Item(SCRIPT_STR(kCallbackIdKey)));
        const Ref<DataObject> data = ScriptRuntime::As<DataObject>(message->get_Item(SCRIPT_STR(kDataKey)));
        DispatchCallback(data, callbackId);
    }
    catch (const ManagedException& e)
    {
        if (e.Is<System::KeyNotFoundException>())
        {
            RequireLogger()->Debug(SCRIPT_STR(kResultIncomplete));
            ScriptRuntime::Raise(ScriptRuntime::New<BridgeException>(SCRIPT_STR(kResultNotDelivered), e.GetRef()));
        }
        if (!e.Is<BridgeException>())
            throw;
        LogFailure(kResultFailedPrefix, e.Get());
    }
}

void NativeBridge::DispatchCallback(Ref<DataObject> data, Ref<System::String> callbackId)
{
    InitializeRegistries();
    Ref<IBridgeListener> listener;
    try
    {
        BridgeRecord::ThrowIfError(data);
        const MonitorLock hold(pendingCallbacksLock);
        listener = pendingCallbacks->get_Item(callbackId);
        pendingCallbacks->Remove(callbackId);
        listener->OnResult(data);
    }
    catch (const ManagedException& e)
    {
        if (!e.Is<BridgeException>())
            throw;
        const MonitorLock hold(pendingCallbacksLock);
        if (listener.IsNull())
            listener = pendingCallbacks->get_Item(callbackId);
        pendingCallbacks->Remove(callbackId);
        listener->OnError(Ref<BridgeException>(e.As<BridgeException>()));
    }
}

void NativeBridge::OnEventMessage(Ref<System::String> text)
{
    InitializeRegistries();
    RequireLogger()->Debug(SCRIPT_STR(kEventArrived));
    const Ref<DataObject> message = ReadMessage(text);
    const Ref<System::String> eventName = ScriptRuntime::As<System::String>(message->get_Item(SCRIPT_STR(kEventNameKey)));
    try
    {
        Ref<DataObject> data;
        Ref<System::Object> entry;
        const bool hasData = message->TryGetValue(SCRIPT_STR(kDataKey), ScriptRuntime::Out(entry));
        if (hasData)
        {
            data = ScriptRuntime::As<DataObject>(entry);
            BridgeRecord::ThrowIfError(data);
        }
        const MonitorLock hold(eventListenersLock);
        const Ref<ListenerList> listeners = eventListeners->get_Item(eventName);
        for (const Ref<IBridgeListener>& listener : *listeners)
        {
            if (hasData)
                listener->OnResult(data);
            else
                listener->OnSignal();
        }
    }
    catch (const ManagedException& e)
    {
        if (!e.Is<BridgeException>())
            throw;
        LogFailure(kEventFailedPrefix, e.Get());
    }
}

void NativeBridge::AddEventListener(Ref<System::String> eventName, Ref<IBridgeListener> listener)
{
    InitializeRegistries();
    const MonitorLock hold(eventListenersLock);
    Ref<ListenerList> listeners;
    if (!eventListeners->TryGetValue(eventName, ScriptRuntime::Out(listeners)))
    {
        listeners = ScriptRuntime::New<ListenerList>();
        eventListeners->set_Item(eventName, listeners);
    }
    listeners->Add(listener);
}

void NativeBridge::RemoveEventListener(Ref<System::String> eventName, Ref<IBridgeListener> listener)
{
    InitializeRegistries();
    const MonitorLock hold(eventListenersLock);
    Ref<ListenerList> listeners;
    if (eventListeners->TryGetValue(eventName, ScriptRuntime::Out(listeners)))
        listeners->Remove(listener);
}
} // namespace OstrevanDiagnostics
