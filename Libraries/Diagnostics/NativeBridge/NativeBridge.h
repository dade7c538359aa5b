#pragma once
// NativeBridge: where the native side's message texts arrive. A result message names the callback id a
// listener waits under and carries the result; an event message names the event and may carry data. An
// error report (data holding BridgeRecord::kErrorKey) becomes a BridgeException: a pending listener gets
// it through OnError, an event's listeners are not notified and it is logged. Listeners are called while
// the registry's lock is held; both locks are re-entrant, so a listener may register others (of another
// event: changing the list being notified ends the notification with InvalidOperationException). No
// operation takes one lock while holding the other. Any thread.
#include "Libraries/Diagnostics/NativeBridge/BridgeLog.h"
#include "Libraries/Diagnostics/NativeBridge/IBridgeListener.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
// A plain object whose monitor guards one of the bridge's registries.
class NativeBridgeFacade;

class BridgeLock final : public System::Object
{
    SCRIPT_CLASS(BridgeLock, System::Object)
};

class NativeBridge : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(NativeBridge, QuarnEngine::MonoBehaviour)

public:
    using DataObject = System::Collections::Generic::Dictionary<System::String, System::Object>;
    using ListenerList = System::Collections::Generic::List<IBridgeListener>;

    // One result message. Raises NullReferenceException without a logger or for a text that is not a
    // JSON object; a message without id or data, or for an id nobody waits under, is logged and raises a
    // BridgeException over the KeyNotFoundException; a BridgeException of the dispatch is logged.
    static void OnCallbackMessage(ScriptRuntime::Ref<System::String> text);
    // One result to the listener pending under callbackId, which is then no longer pending: OnResult, or
    // OnError for an error report (and for a BridgeException its OnResult raised). Null data raises
    // NullReferenceException, a null id ArgumentNullException, an id not pending KeyNotFoundException.
    static void DispatchCallback(ScriptRuntime::Ref<DataObject> data, ScriptRuntime::Ref<System::String> callbackId);
    // One event message: every listener of the event in order, OnResult with the data or OnSignal
    // without. A missing event name, or one that never had a listener, raises KeyNotFoundException; an
    // error report or a listener's BridgeException ends the notification and is logged.
    static void OnEventMessage(ScriptRuntime::Ref<System::String> text);

    // The registry's own operations, under eventListenersLock: appends to the event's list, made on
    // first use and kept when it empties again; removes the listener's first entry.
    static void AddEventListener(ScriptRuntime::Ref<System::String> eventName, ScriptRuntime::Ref<IBridgeListener> listener);
    static void RemoveEventListener(ScriptRuntime::Ref<System::String> eventName,
                                    ScriptRuntime::Ref<IBridgeListener> listener);

    // The platform's facade: NativeBridgeHolder's one stub.
    static ScriptRuntime::Ref<NativeBridgeFacade> get_Implementation();

    static inline ScriptRuntime::Ref<BridgeLogger> logger;
    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, IBridgeListener>> pendingCallbacks;
    static inline ScriptRuntime::Ref<System::Object> pendingCallbacksLock;
    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, ListenerList>> eventListeners;
    static inline ScriptRuntime::Ref<System::Object> eventListenersLock;

    // The registries and their locks, made once before the first message (the class's static
    // initialisation). Idempotent.
    SCRIPT_HIDDEN static void InitializeRegistries();

    SCRIPT_HIDDEN static constexpr const char* kCallbackIdKey = "callbackId";
    SCRIPT_HIDDEN static constexpr const char* kDataKey = "data";
    SCRIPT_HIDDEN static constexpr const char* kEventNameKey = "eventName";
    SCRIPT_HIDDEN static constexpr const char* kResultArrived = "Native result message arrived.";
    SCRIPT_HIDDEN static constexpr const char* kResultIncomplete = "Native result message lacks an entry or its listener.";
    SCRIPT_HIDDEN static constexpr const char* kResultNotDelivered = "The native result could not be delivered.";
    SCRIPT_HIDDEN static constexpr const char* kResultFailedPrefix = "Native result failed: ";
    SCRIPT_HIDDEN static constexpr const char* kEventArrived = "Native event message arrived.";
    SCRIPT_HIDDEN static constexpr const char* kEventFailedPrefix = "Native event failed: ";
};
} // namespace OstrevanDiagnostics
