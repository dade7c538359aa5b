/*
 * Keeps the subscriber lists of the receiver's static events and raises them from the plugin's
 * message methods. The lists live in a function-local static, not in the component, so they do not
 * depend on the scene object's life. A message method turns the text into the event's argument and
 * hands it to Raise. Where the text has to be decoded, the method looks for subscribers first, so
 * that no decoding is done for nobody.
 */
#include "Libraries/FileSystem/Cloud/CloudPluginReceiver.h"

#include "Libraries/StandardScripts/Dispatch/PluginReceiverObject.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/CloudPlugin/CloudPlugin.h"

namespace OstrevanFiles
{
namespace CloudPluginReceiverCpp
{
// The subscriber lists, one per event.
struct Events
{
    Ref<KeysChangedHandler> KeyValueStoreChanged;
    Ref<ChangeReasonHandler> KeyValueStoreChangeReason;
    Ref<CloudNoticeHandler> IdentityChanged;
    Ref<CloudNoticeHandler> SpareNotice;
    Ref<DocumentsUpdatedHandler> DocumentStoreUpdated;
    Ref<CloudErrorHandler> SaveRecordFailed;
    Ref<CloudNoticeHandler> SaveRecordSucceeded;
    Ref<CloudErrorHandler> FetchRecordFailed;
    Ref<RecordFetchedHandler> FetchRecordSucceeded;
    Ref<CloudErrorHandler> UpdateRecordFailed;
    Ref<CloudNoticeHandler> UpdateRecordSucceeded;
    Ref<CloudErrorHandler> DeleteRecordFailed;
    Ref<CloudNoticeHandler> DeleteRecordSucceeded;
};

// Built on the first call, so a subscription made during static initialisation still finds
// constructed lists. Returns a reference because the accessors and ResetForTests replace the lists
// in place.
Events& Subscribers()
{
    static Events s_Events;
    return s_Events;
}

using Ostrevan::PluginReceiverObject::Raise;

// An atomic load, because another thread may be swapping the list at this moment. The answer holds
// for that moment alone; the list can have changed by the time Raise reads it.
template <class D> bool HasSubscribers(Ref<D>& list)
{
    return static_cast<bool>(list.LoadAtomic());
}
} // namespace CloudPluginReceiverCpp

using CloudPluginReceiverCpp::Subscribers;

// Every event's accessors: the first subscription makes the receiver object; both replace the list atomically.
#define QUARN_CLOUD_RECEIVER_EVENT(Name)                                                                               \
    SCRIPT_STATIC_EVENT_DEFINED(CloudPluginReceiver, Name,                                                             \
                                Ostrevan::PluginReceiverObject::Subscribe<CloudPluginReceiver>,                        \
                                Ostrevan::AtomicCallbackList::Unsubscribe, Subscribers().Name)
// The macro expands to Subscribers().Name, so a name here must also be a field of Events and an
// event declared in the class; a new event needs all three.
QUARN_CLOUD_RECEIVER_EVENT(KeyValueStoreChanged)
QUARN_CLOUD_RECEIVER_EVENT(KeyValueStoreChangeReason)
QUARN_CLOUD_RECEIVER_EVENT(IdentityChanged)
QUARN_CLOUD_RECEIVER_EVENT(SpareNotice)
QUARN_CLOUD_RECEIVER_EVENT(DocumentStoreUpdated)
QUARN_CLOUD_RECEIVER_EVENT(SaveRecordFailed)
QUARN_CLOUD_RECEIVER_EVENT(SaveRecordSucceeded)
QUARN_CLOUD_RECEIVER_EVENT(FetchRecordFailed)
QUARN_CLOUD_RECEIVER_EVENT(FetchRecordSucceeded)
QUARN_CLOUD_RECEIVER_EVENT(UpdateRecordFailed)
QUARN_CLOUD_RECEIVER_EVENT(UpdateRecordSucceeded)
QUARN_CLOUD_RECEIVER_EVENT(DeleteRecordFailed)
QUARN_CLOUD_RECEIVER_EVENT(DeleteRecordSucceeded)
#undef QUARN_CLOUD_RECEIVER_EVENT

void CloudPluginReceiver::keyValueStoreDidChange(Ref<System::String> message)
{
    // Subscribers receive null when the text does not decode to a list. The temporary Ref lasts
    // until the end of the statement, so it outlives the Raise call.
    if (CloudPluginReceiverCpp::HasSubscribers(Subscribers().KeyValueStoreChanged))
        CloudPluginReceiverCpp::Raise(Subscribers().KeyValueStoreChanged, CloudPluginKit::DecodeList(message).Get());
}

void CloudPluginReceiver::keyValueStoreChangeReason(Ref<System::String> message)
{
    if (!CloudPluginReceiverCpp::HasSubscribers(Subscribers().KeyValueStoreChangeReason) || message.IsNull())
        return;
    // The text "2" raises the event with 2; "3000000000" lies above 2147483647 and ends in the
    // catch.
    int32_t reason = 0;
    try
    {
        reason = Ostrevan::InvariantFormat::ParseIntText(message->View());
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        return; // not a 32-bit integer: nothing to tell
    }
    // Raised outside the try, so a ManagedException thrown by a subscriber is not mistaken for a
    // text that failed to parse.
    CloudPluginReceiverCpp::Raise(Subscribers().KeyValueStoreChangeReason, reason);
}

void CloudPluginReceiver::ubiquityIdentityDidChange(Ref<System::String>)
{
    CloudPluginReceiverCpp::Raise(Subscribers().IdentityChanged);
}

void CloudPluginReceiver::documentStoreUpdated(Ref<System::String> message)
{
    // Without a subscriber the text is not parsed at all, so a malformed one raises no error then.
    if (CloudPluginReceiverCpp::HasSubscribers(Subscribers().DocumentStoreUpdated))
        CloudPluginReceiverCpp::Raise(Subscribers().DocumentStoreUpdated, CloudDocumentInfo::ParseList(message).Get());
}

void CloudPluginReceiver::cloudKitSaveRecordFailed(Ref<System::String> message)
{
    CloudPluginReceiverCpp::Raise(Subscribers().SaveRecordFailed, message.Get());
}

void CloudPluginReceiver::cloudKitSaveRecordSucceeded(Ref<System::String>)
{
    CloudPluginReceiverCpp::Raise(Subscribers().SaveRecordSucceeded);
}

void CloudPluginReceiver::cloudKitFetchRecordFailed(Ref<System::String> message)
{
    CloudPluginReceiverCpp::Raise(Subscribers().FetchRecordFailed, message.Get());
}

void CloudPluginReceiver::cloudKitFetchRecordSucceeded(Ref<System::String> message)
{
    // Two steps, text to dictionary and dictionary to record; text that is no dictionary reaches
    // FromDictionary as null.
    if (CloudPluginReceiverCpp::HasSubscribers(Subscribers().FetchRecordSucceeded))
        CloudPluginReceiverCpp::Raise(Subscribers().FetchRecordSucceeded,
                                      CloudRecordInfo::FromDictionary(CloudPluginKit::DecodeDictionary(message)).Get());
}

void CloudPluginReceiver::cloudKitUpdateRecordFailed(Ref<System::String> message)
{
    CloudPluginReceiverCpp::Raise(Subscribers().UpdateRecordFailed, message.Get());
}

void CloudPluginReceiver::cloudKitUpdateRecordSucceeded(Ref<System::String>)
{
    CloudPluginReceiverCpp::Raise(Subscribers().UpdateRecordSucceeded);
}

void CloudPluginReceiver::cloudKitDeleteRecordFailed(Ref<System::String> message)
{
    CloudPluginReceiverCpp::Raise(Subscribers().DeleteRecordFailed, message.Get());
}

void CloudPluginReceiver::cloudKitDeleteRecordSucceeded(Ref<System::String>)
{
    CloudPluginReceiverCpp::Raise(Subscribers().DeleteRecordSucceeded);
}

void CloudPluginReceiver::EnsureReceiverObject()
{
    Ostrevan::PluginReceiverObject::Ensure<CloudPluginReceiver>(kCloudPluginReceiverObject);
}

Ref<QuarnEngine::GameObject> CloudPluginReceiver::get_ReceiverObject()
{
    return Ostrevan::PluginReceiverObject::Slot<CloudPluginReceiver>();
}

void CloudPluginReceiver::ResetForTests()
{
    Ostrevan::PluginReceiverObject::Destroy<CloudPluginReceiver>();
    // A plain assignment of empty lists, unlike the atomic accessors, so no other thread may
    // subscribe meanwhile.
    Subscribers() = CloudPluginReceiverCpp::Events{};
}
} // namespace OstrevanFiles
