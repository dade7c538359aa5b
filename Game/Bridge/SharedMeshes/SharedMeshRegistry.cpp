/*
 * Builds a dictionary from the configured entry list once, at the end of initialisation or at the
 * first GetMesh, whichever comes first. GetMesh finds the entry there and lets it make its copy on
 * demand. OnDestroy walks the list, not the dictionary, so it works even if the lookup was never
 * built.
 */
#include "Game/Bridge/SharedMeshes/SharedMeshRegistry.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"

namespace Brenvik
{

void SharedMeshRegistry::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    entries = ScriptRuntime::New<System::Collections::Generic::List<SharedMeshEntry>>();
}

Ref<System::Object> SharedMeshRegistry::OnInitialize()
{
    return InitializeRoutine();
}

Ref<System::Collections::IEnumerator> SharedMeshRegistry::InitializeRoutine()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    EnsureLookup();
}

void SharedMeshRegistry::EnsureLookup()
{
    if (initialized)
        return;
    initialized = true;
    // A null entry list gives an empty lookup, so every key is then reported as unregistered.
    const int32_t count = entries ? entries->Count() : 0;
    lookup = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, SharedMeshEntry>>(count);
    for (int32_t i = 0; i < count; ++i)
        lookup->Add((*entries)[i]->key, (*entries)[i]);
}

Ref<QuarnEngine::Mesh> SharedMeshRegistry::GetMesh(Ref<System::String> key)
{
    EnsureLookup();
    Ref<SharedMeshEntry> entry;
    // The null test comes first so that TryGetValue is never given a null key.
    if (!key || !lookup->TryGetValue(key, ScriptRuntime::Out<Ref<SharedMeshEntry>>(entry)))
    {
        QuarnEngine::Debug::LogError(
            System::String::Concat(System::String::FromUtf8("No shared mesh is registered under the key ").Get(),
                                   key ? key.Get() : System::String::FromUtf8("(none)").Get()),
            Ref<QuarnEngine::Object>(this));
        return nullptr;
    }
    return entry->GetInstance();
}

void SharedMeshRegistry::OnDestroy()
{
    // Entries whose mesh was never requested hold no copy and are skipped; the configured meshes
    // are left alone.
    for (int32_t i = 0; entries && i < entries->Count(); ++i)
        if (Ref<SharedMeshEntry> entry = (*entries)[i]; entry && entry->instance)
            QuarnEngine::Object::Destroy(entry->instance);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}
} // namespace Brenvik
