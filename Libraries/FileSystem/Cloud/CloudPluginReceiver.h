#pragma once
// The component that receives the cloud plugin's messages and turns them into events. The plugin
// addresses its messages to the scene object "iCloudManager" by name; the receiver's first use (the
// first subscription) makes that object, kept across scene loads, with the receiver on it. Messages
// arrive on the main thread between frames; each runs the method of its name with the message's text,
// which raises its event only when it has subscribers. Subscribing and unsubscribing replace the whole
// list atomically, so any thread may do it.
#include "Libraries/FileSystem/Cloud/CloudDocumentInfo.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEventDeclared.h"

namespace OstrevanFiles
{
using KeysChangedHandler = System::Action<JsonList*>;
using ChangeReasonHandler = System::Action<int32_t>;
using CloudNoticeHandler = System::Action<>;
using DocumentsUpdatedHandler = System::Action<System::Collections::Generic::List<CloudDocumentInfo>*>;
using CloudErrorHandler = System::Action<System::String*>;
using RecordFetchedHandler = System::Action<CloudRecordInfo*>;

class CloudPluginReceiver : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CloudPluginReceiver, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_STATIC_EVENT_DECLARED(KeyValueStoreChanged, KeysChangedHandler)
    SCRIPT_STATIC_EVENT_DECLARED(KeyValueStoreChangeReason, ChangeReasonHandler)
    SCRIPT_STATIC_EVENT_DECLARED(IdentityChanged, CloudNoticeHandler)
    // No message of the plugin raises it.
    SCRIPT_STATIC_EVENT_DECLARED(SpareNotice, CloudNoticeHandler)
    SCRIPT_STATIC_EVENT_DECLARED(DocumentStoreUpdated, DocumentsUpdatedHandler)
    SCRIPT_STATIC_EVENT_DECLARED(SaveRecordFailed, CloudErrorHandler)
    SCRIPT_STATIC_EVENT_DECLARED(SaveRecordSucceeded, CloudNoticeHandler)
    SCRIPT_STATIC_EVENT_DECLARED(FetchRecordFailed, CloudErrorHandler)
    SCRIPT_STATIC_EVENT_DECLARED(FetchRecordSucceeded, RecordFetchedHandler)
    SCRIPT_STATIC_EVENT_DECLARED(UpdateRecordFailed, CloudErrorHandler)
    SCRIPT_STATIC_EVENT_DECLARED(UpdateRecordSucceeded, CloudNoticeHandler)
    SCRIPT_STATIC_EVENT_DECLARED(DeleteRecordFailed, CloudErrorHandler)
    SCRIPT_STATIC_EVENT_DECLARED(DeleteRecordSucceeded, CloudNoticeHandler)

    // The plugin's messages.
    // The changed keys, as a JSON list.
    void keyValueStoreDidChange(Ref<System::String> message);
    // A 32-bit integer; no event when the text is not one.
    void keyValueStoreChangeReason(Ref<System::String> message);
    void ubiquityIdentityDidChange(Ref<System::String> message);
    // A JSON array of document dictionaries; an element that is no dictionary fails the message.
    void documentStoreUpdated(Ref<System::String> message);
    void cloudKitSaveRecordFailed(Ref<System::String> message);
    void cloudKitSaveRecordSucceeded(Ref<System::String> message);
    void cloudKitFetchRecordFailed(Ref<System::String> message);
    void cloudKitFetchRecordSucceeded(Ref<System::String> message);
    void cloudKitUpdateRecordFailed(Ref<System::String> message);
    void cloudKitUpdateRecordSucceeded(Ref<System::String> message);
    void cloudKitDeleteRecordFailed(Ref<System::String> message);
    void cloudKitDeleteRecordSucceeded(Ref<System::String> message);

    // Makes the receiver object once (the platform kit's receiver registration).
    static void EnsureReceiverObject();
    static Ref<QuarnEngine::GameObject> get_ReceiverObject();
    // Tests: destroys the receiver object and drops every subscriber.
    SCRIPT_HIDDEN static void ResetForTests();
};
} // namespace OstrevanFiles
