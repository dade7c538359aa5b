#include "Libraries/FileSystem/Cloud/CloudPluginReceiver.h"

#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/GameObject.h"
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

Events& Subscribers()
{
    static Events s_Events;
    return s_Events;
}

Ref<QuarnEngine::GameObject>& ReceiverObject()
{
    static Ref<QuarnEngine::GameObject> s_Object;
    return s_Object;
}

template <class D> void Subscribe(Ref<D>& list, const Ref<D>& handler)
{
    CloudPluginReceiver::EnsureReceiverObject();
    Ostrevan::AtomicCallbackList::Subscribe(list, handler);
}

template <class D, class... A> void Raise(Ref<D>& list, A... arguments)
{
    Ref<D> subscribers = list.LoadAtomic();
    if (subscribers)
        subscribers->Invoke(arguments...);
}

template <class D> bool HasSubscribers(Ref<D>& list)
{
    return static_cast<bool>(list.LoadAtomic());
}
} // namespace CloudPluginReceiverCpp

using CloudPluginReceiverCpp::Subscribers;

void CloudPluginReceiver::add_KeyValueStoreChanged(Ref<KeysChangedHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().KeyValueStoreChanged, handler);
}

void CloudPluginReceiver::remove_KeyValueStoreChanged(Ref<KeysChangedHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().KeyValueStoreChanged, handler);
}

void CloudPluginReceiver::add_KeyValueStoreChangeReason(Ref<ChangeReasonHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().KeyValueStoreChangeReason, handler);
}

void CloudPluginReceiver::remove_KeyValueStoreChangeReason(Ref<ChangeReasonHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().KeyValueStoreChangeReason, handler);
}

void CloudPluginReceiver::add_IdentityChanged(Ref<CloudNoticeHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().IdentityChanged, handler);
}

void CloudPluginReceiver::remove_IdentityChanged(Ref<CloudNoticeHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().IdentityChanged, handler);
}

void CloudPluginReceiver::add_SpareNotice(Ref<CloudNoticeHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().SpareNotice, handler);
}

void CloudPluginReceiver::remove_SpareNotice(Ref<CloudNoticeHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().SpareNotice, handler);
}

void CloudPluginReceiver::add_DocumentStoreUpdated(Ref<DocumentsUpdatedHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().DocumentStoreUpdated, handler);
}

void CloudPluginReceiver::remove_DocumentStoreUpdated(Ref<DocumentsUpdatedHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().DocumentStoreUpdated, handler);
}

void CloudPluginReceiver::add_SaveRecordFailed(Ref<CloudErrorHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().SaveRecordFailed, handler);
}

void CloudPluginReceiver::remove_SaveRecordFailed(Ref<CloudErrorHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().SaveRecordFailed, handler);
}

void CloudPluginReceiver::add_SaveRecordSucceeded(Ref<CloudNoticeHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().SaveRecordSucceeded, handler);
}

void CloudPluginReceiver::remove_SaveRecordSucceeded(Ref<CloudNoticeHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().SaveRecordSucceeded, handler);
}

void CloudPluginReceiver::add_FetchRecordFailed(Ref<CloudErrorHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().FetchRecordFailed, handler);
}

void CloudPluginReceiver::remove_FetchRecordFailed(Ref<CloudErrorHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().FetchRecordFailed, handler);
}

void CloudPluginReceiver::add_FetchRecordSucceeded(Ref<RecordFetchedHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().FetchRecordSucceeded, handler);
}

void CloudPluginReceiver::remove_FetchRecordSucceeded(Ref<RecordFetchedHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().FetchRecordSucceeded, handler);
}

void CloudPluginReceiver::add_UpdateRecordFailed(Ref<CloudErrorHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().UpdateRecordFailed, handler);
}

void CloudPluginReceiver::remove_UpdateRecordFailed(Ref<CloudErrorHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().UpdateRecordFailed, handler);
}

void CloudPluginReceiver::add_UpdateRecordSucceeded(Ref<CloudNoticeHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().UpdateRecordSucceeded, handler);
}

void CloudPluginReceiver::remove_UpdateRecordSucceeded(Ref<CloudNoticeHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().UpdateRecordSucceeded, handler);
}

void CloudPluginReceiver::add_DeleteRecordFailed(Ref<CloudErrorHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().DeleteRecordFailed, handler);
}

void CloudPluginReceiver::remove_DeleteRecordFailed(Ref<CloudErrorHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().DeleteRecordFailed, handler);
}

void CloudPluginReceiver::add_DeleteRecordSucceeded(Ref<CloudNoticeHandler> handler)
{
    CloudPluginReceiverCpp::Subscribe(Subscribers().DeleteRecordSucceeded, handler);
}

void CloudPluginReceiver::remove_DeleteRecordSucceeded(Ref<CloudNoticeHandler> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Subscribers().DeleteRecordSucceeded, handler);
}

void CloudPluginReceiver::keyValueStoreDidChange(Ref<System::String> message)
{
    if (CloudPluginReceiverCpp::HasSubscribers(Subscribers().KeyValueStoreChanged))
        CloudPluginReceiverCpp::Raise(Subscribers().KeyValueStoreChanged, CloudPluginKit::DecodeList(message).Get());
}

void CloudPluginReceiver::keyValueStoreChangeReason(Ref<System::String> message)
{
    if (!CloudPluginReceiverCpp::HasSubscribers(Subscribers().KeyValueStoreChangeReason) || message.IsNull())
        return;
    int32_t reason = 0;
    try
    {
        reason = Ostrevan::InvariantFormat::ParseIntText(message->View());
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        return; // not a 32-bit integer: nothing to tell
    }
    CloudPluginReceiverCpp::Raise(Subscribers().KeyValueStoreChangeReason, reason);
}

void CloudPluginReceiver::ubiquityIdentityDidChange(Ref<System::String>)
{
    CloudPluginReceiverCpp::Raise(Subscribers().IdentityChanged);
}

void CloudPluginReceiver::documentStoreUpdated(Ref<System::String> message)
{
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
    Ref<QuarnEngine::GameObject>& receiver = CloudPluginReceiverCpp::ReceiverObject();
    if (receiver)
        return;
    Ref<System::Array<System::Type>> components = System::Array<System::Type>::New(1);
    (*components)[0] = ScriptRuntime::TypeOf<CloudPluginReceiver>();
    receiver = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kCloudPluginReceiverObject), components);
    QuarnEngine::Object::DontDestroyOnLoad(receiver);
}

Ref<QuarnEngine::GameObject> CloudPluginReceiver::get_ReceiverObject()
{
    return CloudPluginReceiverCpp::ReceiverObject();
}

void CloudPluginReceiver::ResetForTests()
{
    Ref<QuarnEngine::GameObject>& receiver = CloudPluginReceiverCpp::ReceiverObject();
    if (receiver)
        QuarnEngine::Object::DestroyImmediate(receiver);
    receiver = Ref<QuarnEngine::GameObject>();
    Subscribers() = CloudPluginReceiverCpp::Events{};
}
} // namespace OstrevanFiles
