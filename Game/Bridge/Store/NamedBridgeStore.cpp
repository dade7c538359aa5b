/*
 * Keeps bridges as serialised bytes in a list searched by key, and moves them to and from the
 * level. Storing takes the model from GetBridgeData, writes it to bytes and puts them in the list;
 * restoring finds the entry, decodes it and passes the model to SetBridgeData. Both ends go
 * through the callbacks from SetBridgeAccess where set, otherwise through the bridge controller.
 */
#include "Game/Bridge/Store/NamedBridgeStore.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/BridgeData/BridgeFile.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::BridgeModelMessage;

void NamedBridgeStore::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<NamedBridgeEntry>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> NamedBridgeStore::OnInitialize()
{
    // With a read callback or a controller already set, no controller is looked up; otherwise the
    // lookup joins the base's own initialisation.
    if (getBridgeData || bridge)
        return Ostrevan::ExtendedBehaviour::OnInitialize();
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<BridgeController>(this, bridge));
}

void NamedBridgeStore::SetBridgeAccess(Ref<BridgeDataSource> getBridgeData_, Ref<BridgeDataSink> setBridgeData_)
{
    getBridgeData = getBridgeData_;
    setBridgeData = setBridgeData_;
}

Ref<BridgeModelMessage> NamedBridgeStore::GetBridgeData()
{
    if (getBridgeData)
        return getBridgeData->Invoke();
    return bridge ? bridge->GetBridgeModel() : Ref<BridgeModelMessage>();
}

void NamedBridgeStore::SetBridgeData(Ref<BridgeModelMessage> model)
{
    // Chosen separately from the read side: with only a read callback set, the model still goes to
    // the controller if there is one, and with neither it is dropped.
    if (setBridgeData)
        setBridgeData->Invoke(model);
    else if (bridge)
        bridge->LoadBridge(model);
}

Ref<System::String> NamedBridgeStore::get_CurrentBridgeKey()
{
    static const Ref<System::String> s_Key = System::String::FromUtf8(kCurrentBridgeKey);
    return s_Key;
}

int32_t NamedBridgeStore::IndexOf(const Ref<System::String>& key)
{
    // A linear search that returns the first match, or -1 when the key is not stored.
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (System::String::Equals((*entries)[i]->key.Get(), key.Get()))
            return i;
    return -1;
}

Ref<NamedBridgeEntry> NamedBridgeStore::GetCurrentEntry()
{
    return FindEntry(get_CurrentBridgeKey());
}

Ref<NamedBridgeEntry> NamedBridgeStore::FindEntry(Ref<System::String> key)
{
    const int32_t index = IndexOf(key);
    return index < 0 ? Ref<NamedBridgeEntry>() : (*entries)[index];
}

void NamedBridgeStore::StoreBridge(Ref<System::String> key)
{
    Ref<BridgeModelMessage> model = GetBridgeData();
    Ref<System::Array<uint8_t>> bytes;
    // An empty bridge, or one that cannot be written, removes the entry under this key, so an
    // older bridge is not left to be restored in its place. The null test must come first, as the
    // segment count is read through the model.
    if (model.IsNull() || model->Segments->Count() == 0 || !BridgeFile::Write(model, ScriptRuntime::Out(bytes)))
    {
        RemoveEntry(key);
        return;
    }
    const int32_t index = IndexOf(key);
    // An existing entry is reused and only its bytes change, so holders of that entry see the new
    // bridge.
    Ref<NamedBridgeEntry> entry = index < 0 ? ScriptRuntime::New<NamedBridgeEntry>(key, bytes) : (*entries)[index];
    entry->bridgeData = bytes;
    // Forced, because without it keys other than the current bridge's would be ignored.
    AddOrReplace(entry, true);
    NotifyChanged();
}

void NamedBridgeStore::RestoreCurrentBridge()
{
    RestoreEntry(get_CurrentBridgeKey());
}

void NamedBridgeStore::RestoreEntry(Ref<System::String> key)
{
    Ref<NamedBridgeEntry> entry = FindEntry(key);
    if (entry.IsNull())
        return;
    // A bridge that does not decode is not handed over: the level keeps the bridge it has.
    Ref<BridgeModelMessage> model = DeserializeEntry(entry);
    if (!model.IsNull())
        SetBridgeData(model);
}

void NamedBridgeStore::RemoveEntry(Ref<System::String> key)
{
    const int32_t index = IndexOf(key);
    // Removing an unknown key changes nothing and so sends no notification.
    if (index < 0)
        return;
    entries->RemoveAt(index);
    NotifyChanged();
}

void NamedBridgeStore::AddOrReplace(Ref<NamedBridgeEntry> entry, bool force)
{
    // An unforced call accepts only the current bridge's key. The list changes here without a
    // notification; StoreBridge sends it afterwards.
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
    Ref<BridgeModelMessage> model;
    // Bytes that cannot be read give null, which RestoreEntry takes as nothing to load.
    if (!BridgeFile::Read(entry->bridgeData, ScriptRuntime::Out(model)))
        return Ref<BridgeModelMessage>();
    return model;
}
} // namespace Brenvik
