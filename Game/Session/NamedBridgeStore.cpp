/*
 * Keeps bridges as encoded bytes in a list of keyed entries. StoreBridge pulls the live bridge
 * through getBridgeData, encodes it and files the bytes under the given key; RestoreCurrentBridge
 * goes the other way, for the current key only, and pushes the decoded bridge into setBridgeData.
 * StoreBridge and RemoveEntry announce a change once the list is up to date, while AddOrReplace
 * changes the list silently.
 */
#include "Game/Session/NamedBridgeStore.h"

#include "Game/LevelRuntime/BridgeFile.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::BridgeModelMessage;

void NamedBridgeEntry::Ctor()
{
    Object::Ctor();
    key = System::String::FromUtf8("");
}

void NamedBridgeEntry::Ctor(Ref<System::String> key_, Ref<System::Array<uint8_t>> bridgeData_)
{
    Object::Ctor();
    key = key_;
    bridgeData = bridgeData_;
}

void NamedPayloadEntry::Ctor()
{
    Object::Ctor();
    key = System::String::FromUtf8("");
}

void NamedPayloadEntry::Ctor(Ref<System::String> key_, Ref<System::Object> payload_)
{
    Object::Ctor();
    key = key_;
    payload = payload_;
}

void NamedBridgeStore::Ctor(Ref<BridgeDataSource> getBridgeData_, Ref<BridgeDataSink> setBridgeData_)
{
    Object::Ctor();
    entries = ScriptRuntime::New<System::Collections::Generic::List<NamedBridgeEntry>>();
    getBridgeData = getBridgeData_;
    setBridgeData = setBridgeData_;
}

Ref<System::String> NamedBridgeStore::get_CurrentBridgeKey()
{
    // Built on the first call and shared by the later ones.
    static const Ref<System::String> s_Key = System::String::FromUtf8(kCurrentBridgeKey);
    return s_Key;
}

// Linear search by text, not by reference; the first match wins and -1 means none.
int32_t NamedBridgeStore::IndexOf(const Ref<System::String>& key)
{
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (System::String::Equals((*entries)[i]->key.Get(), key.Get()))
            return i;
    return -1;
}

Ref<NamedBridgeEntry> NamedBridgeStore::GetCurrentEntry()
{
    const int32_t index = IndexOf(get_CurrentBridgeKey());
    return index < 0 ? Ref<NamedBridgeEntry>() : (*entries)[index];
}

void NamedBridgeStore::StoreBridge(Ref<System::String> key)
{
    Ref<BridgeModelMessage> bridge = getBridgeData ? getBridgeData->Invoke() : Ref<BridgeModelMessage>();
    Ref<System::Array<uint8_t>> bytes;
    // The null test must come before Segments is read. A missing or empty bridge, or one that
    // fails to encode, drops the entry under this key, so no outdated bridge stays behind; without
    // such an entry nothing is announced.
    if (bridge.IsNull() || bridge->Segments->Count() == 0 || !BridgeFile::Write(bridge, ScriptRuntime::Out(bytes)))
    {
        RemoveEntry(key);
        return;
    }
    const int32_t index = IndexOf(key);
    // An existing entry object is kept and only its bytes are exchanged, so its place in the list
    // stays the same.
    Ref<NamedBridgeEntry> entry = index < 0 ? ScriptRuntime::New<NamedBridgeEntry>(key, bytes) : (*entries)[index];
    entry->bridgeData = bytes;
    // Forced, because the key may be another than the current one, which AddOrReplace would
    // otherwise ignore.
    AddOrReplace(entry, true);
    NotifyChanged();
}

void NamedBridgeStore::RestoreCurrentBridge()
{
    Ref<NamedBridgeEntry> entry = GetCurrentEntry();
    if (entry.IsNull())
        return;
    // A bridge that does not decode is not handed over: the level keeps the bridge it has.
    Ref<BridgeModelMessage> bridge = DeserializeEntry(entry);
    if (!bridge.IsNull() && setBridgeData)
        setBridgeData->Invoke(bridge);
}

void NamedBridgeStore::RemoveEntry(Ref<System::String> key)
{
    const int32_t index = IndexOf(key);
    if (index < 0)
        return;
    // Entries behind the removed one move down, so indexes found earlier no longer hold.
    entries->RemoveAt(index);
    NotifyChanged();
}

void NamedBridgeStore::AddOrReplace(Ref<NamedBridgeEntry> entry, bool force)
{
    if (entry.IsNull() || (!force && !System::String::Equals(entry->key.Get(), get_CurrentBridgeKey().Get())))
        return;
    const int32_t index = IndexOf(entry->key);
    if (index < 0)
        entries->Add(entry);
    else
        entries->Set(index, entry);
}

Ref<BridgeModelMessage> NamedBridgeStore::DeserializeEntry(Ref<NamedBridgeEntry> entry)
{
    if (entry.IsNull())
        return Ref<BridgeModelMessage>();
    Ref<BridgeModelMessage> bridge;
    if (!BridgeFile::Read(entry->bridgeData, ScriptRuntime::Out(bridge)))
        return Ref<BridgeModelMessage>();
    return bridge;
}

void NamedBridgeStore::add_Changed(Ref<System::Action<>> listener)
{
    changed += listener;
}

void NamedBridgeStore::remove_Changed(Ref<System::Action<>> listener)
{
    changed -= listener;
}

void NamedBridgeStore::NotifyChanged()
{
    if (Ref<System::Action<>> listeners = changed)
        listeners->Invoke();
}
} // namespace Brenvik
