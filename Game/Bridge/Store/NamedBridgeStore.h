#pragma once
// Bridges kept as bridge-file bytes under text keys (ordinal, the empty key included; one entry per key).
// Only an entry under the current-bridge key is ever added unforced.
// The level's bridge is the scene's bridge controller (its model, and its replacement), resolved when
// the store initialises, unless two callbacks were given for it; the store writes no files. A stored
// entry that does not decode leaves the level's bridge as it is (the bridge reader logs the one error).
// Every real change (a store, a removal) notifies the store's change listeners. Main thread.
#include "Game/Bridge/Store/NamedBridgeEntry.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using BridgeDataSource = System::Func<Ref<KolvaneProtocolBuffersModel::BridgeModelMessage>()>;
using BridgeDataSink = System::Action<Ref<KolvaneProtocolBuffersModel::BridgeModelMessage>>;

class BridgeController;

class NamedBridgeStore final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(NamedBridgeStore, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kCurrentBridgeKey = "current";

    void Ctor();
    // The scene's bridge controller, unless SetBridgeAccess gave the level's bridge already.
    Ref<System::Object> OnInitialize() override;
    // The level's bridge: its current data and its replacement.
    void SetBridgeAccess(Ref<BridgeDataSource> getBridgeData, Ref<BridgeDataSink> setBridgeData);

    Ref<System::Collections::Generic::List<NamedBridgeEntry>> get_Entries() { return entries; }
    static Ref<System::String> get_CurrentBridgeKey();

    Ref<NamedBridgeEntry> GetCurrentEntry();
    // The entry under the key; null without one.
    Ref<NamedBridgeEntry> FindEntry(Ref<System::String> key);
    // The level's bridge under the key; an empty bridge (or one that does not write) removes the key.
    void StoreBridge(Ref<System::String> key);
    // The current-bridge entry decoded into the level's bridge; nothing without one or when it does
    // not decode.
    void RestoreCurrentBridge();
    // The same for the entry under the key.
    void RestoreEntry(Ref<System::String> key);
    // Removes the key's entry and notifies; nothing (no notification) without one.
    void RemoveEntry(Ref<System::String> key);
    // Replaces the entry of the same key in place, or appends; unforced only for the current-bridge
    // key. Does not notify.
    void AddOrReplace(Ref<NamedBridgeEntry> entry, bool force);
    // Null for a null entry or bytes that do not decode.
    static Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> DeserializeEntry(Ref<NamedBridgeEntry> entry);

    Ref<System::Collections::Generic::List<NamedBridgeEntry>> entries;
    Ref<BridgeController> bridge;

private:
    int32_t IndexOf(const Ref<System::String>& key);
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> GetBridgeData();
    void SetBridgeData(Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> model);

    Ref<BridgeDataSource> getBridgeData;
    Ref<BridgeDataSink> setBridgeData;
};
} // namespace Brenvik
