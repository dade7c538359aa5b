/*
 * Serves materials, copies and use counts by key from a lookup built once out of the entries list.
 * Every keyed call goes through Lookup, which tolerates an unknown key, or Require, which raises,
 * and both build the lookup first, so callers need not wait for initialisation. State changes
 * travel from an entry through OnEntryStateChanged to the registry's own listeners.
 */
#include "Game/Portals/SharedMaterialRegistry.h"

#include "Game/Portals/SharedMaterialEntry.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
using Users = System::Collections::Generic::List<QuarnEngine::Object>;
using EntryLookup = System::Collections::Generic::Dictionary<System::String, SharedMaterialEntry>;

void SharedMaterialRegistry::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    entries = ScriptRuntime::New<System::Collections::Generic::List<SharedMaterialEntry>>();
}

Ref<System::Object> SharedMaterialRegistry::OnInitialize()
{
    return InitializeRoutine();
}

Ref<System::Collections::IEnumerator> SharedMaterialRegistry::InitializeRoutine()
{
    // The base's initialisation is yielded first, so the lookup is built when the routine resumes;
    // if a keyed call has already built it, EnsureLookup returns at once.
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    EnsureLookup();
}

void SharedMaterialRegistry::EnsureLookup()
{
    if (initialized)
        return;
    initialized = true;
    // A missing entries list gives an empty lookup. Entries added to the list after this point are
    // not found by key.
    const int32_t count = entries ? entries->Count() : 0;
    lookup = ScriptRuntime::New<EntryLookup>(count);
    m_OnEntryStateChanged = SharedMaterialEntryEvent::Bind<&SharedMaterialRegistry::OnEntryStateChanged>(this);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<SharedMaterialEntry> entry = (*entries)[i];
        lookup->Add(entry->key, entry);
        entry->add_StateChanged(m_OnEntryStateChanged);
    }
}

void SharedMaterialRegistry::OnEntryStateChanged(Ref<SharedMaterialEntry> entry)
{
    // The entry's event carries the entry itself; listeners here receive only its key and new
    // state.
    if (Ref<SharedMaterialStateEvent> changed = StateChanged)
        changed->Invoke(entry->key, entry->state);
}

Ref<SharedMaterialEntry> SharedMaterialRegistry::Lookup(const Ref<System::String>& key, bool logMissing)
{
    EnsureLookup();
    Ref<SharedMaterialEntry> entry;
    // A null key counts as unregistered and never reaches the dictionary.
    if (key && lookup->TryGetValue(key, ScriptRuntime::Out<Ref<SharedMaterialEntry>>(entry)))
        return entry;
    if (logMissing)
        QuarnEngine::Debug::LogError(
            System::String::Concat(System::String::FromUtf8("No shared material is registered under the key ").Get(),
                                   key ? key.Get() : System::String::FromUtf8("(none)").Get()),
            Ref<QuarnEngine::Object>(this));
    return nullptr;
}

Ref<SharedMaterialEntry> SharedMaterialRegistry::Require(const Ref<System::String>& key)
{
    EnsureLookup();
    if (!key)
        ScriptRuntime::ThrowArgumentNull("key");
    // The indexer raises for an unknown key, unlike TryGetValue in Lookup.
    return lookup->get_Item(key);
}

Ref<QuarnEngine::Material> SharedMaterialRegistry::GetMaterial(Ref<System::String> key)
{
    Ref<SharedMaterialEntry> entry = Lookup(key, true);
    return entry ? entry->material : nullptr;
}

bool SharedMaterialRegistry::IsInstantiated(Ref<System::String> key)
{
    Ref<SharedMaterialEntry> entry = Lookup(key, false);
    // Reads the field directly, because the entry's GetInstance would create the copy being asked
    // about.
    return entry && entry->instance;
}

Ref<QuarnEngine::Material> SharedMaterialRegistry::GetInstance(Ref<System::String> key)
{
    Ref<SharedMaterialEntry> entry = Lookup(key, true);
    return entry ? entry->GetInstance() : nullptr;
}

void SharedMaterialRegistry::Acquire(Ref<System::String> key, Ref<QuarnEngine::Object> user)
{
    Require(key)->AddUser(user);
}

void SharedMaterialRegistry::Release(Ref<System::String> key, Ref<QuarnEngine::Object> user)
{
    Require(key)->RemoveUser(user);
}

int32_t SharedMaterialRegistry::GetState(Ref<System::String> key)
{
    return Require(key)->state;
}

void SharedMaterialRegistry::OnDestroy()
{
    // Walks the list rather than the lookup, so it also works when the lookup was never built; the
    // callback is null in that case and there is nothing to unsubscribe.
    for (int32_t i = 0; entries && i < entries->Count(); ++i)
        if (Ref<SharedMaterialEntry> entry = (*entries)[i])
        {
            if (m_OnEntryStateChanged)
                entry->remove_StateChanged(m_OnEntryStateChanged);
            entry->DestroyInstance();
        }
    Ostrevan::ExtendedBehaviour::OnDestroy();
}
} // namespace Brenvik
