#pragma once
// SharedMaterialRegistry: materials by text key, each with a copy made on first request that one effect
// may change without touching the shared one, and the users holding the key. While at least one user
// holds a key its state is 1, else 0; every change of a key's state is announced (key, state). An
// unregistered key logs an error and gives null where a material is asked for, and raises
// KeyNotFoundException where a use is taken, dropped or its state read. The copies go with the registry.
// Main thread only.
#include "Game/Portals/SharedMaterialEntry.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class SharedMaterialEntry;

using SharedMaterialStateEvent = System::Action<Ref<System::String>, int32_t>;

class SharedMaterialRegistry final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SharedMaterialRegistry, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // The base's own initialisation, then the lookup is built.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();

    Ref<QuarnEngine::Material> GetMaterial(Ref<System::String> key);
    // The key is registered and its copy alive; an unregistered key answers false without a log entry.
    bool IsInstantiated(Ref<System::String> key);
    Ref<QuarnEngine::Material> GetInstance(Ref<System::String> key);
    void Acquire(Ref<System::String> key, Ref<QuarnEngine::Object> user);
    void Release(Ref<System::String> key, Ref<QuarnEngine::Object> user);
    int32_t GetState(Ref<System::String> key);
    bool IsInUse(Ref<System::String> key) { return GetState(key) == SharedMaterialEntry::kInUse; }
    // A duplicate key raises ArgumentException.
    void EnsureLookup();

    SCRIPT_EVENT(StateChanged, SharedMaterialStateEvent)
    Ref<System::Collections::Generic::List<SharedMaterialEntry>> entries;
    Ref<System::Collections::Generic::Dictionary<System::String, SharedMaterialEntry>> lookup;
    bool initialized = false;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeRoutine();
    SCRIPT_HIDDEN Ref<SharedMaterialEntry> Lookup(const Ref<System::String>& key, bool logMissing);
    SCRIPT_HIDDEN Ref<SharedMaterialEntry> Require(const Ref<System::String>& key);
    SCRIPT_HIDDEN void OnEntryStateChanged(Ref<SharedMaterialEntry> entry);

    Ref<SharedMaterialEntryEvent> m_OnEntryStateChanged;
};
} // namespace Brenvik
