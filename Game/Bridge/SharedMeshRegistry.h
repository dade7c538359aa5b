#pragma once
// SharedMeshRegistry: meshes by text key, each handed out as one copy of its configured mesh, made on
// first request and destroyed with the registry, so that one object may change its mesh (a link's
// colours) without touching the shared one. SharedMeshApplier puts a key's copy on mesh filters at start.
// Main thread only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SharedMeshEntry final : public System::Object
{
    SCRIPT_CLASS(SharedMeshEntry, System::Object)

public:
    // The copy of mesh, made again when missing or destroyed.
    Ref<QuarnEngine::Mesh> GetInstance();

    Ref<System::String> key;
    Ref<QuarnEngine::Mesh> mesh;
    Ref<QuarnEngine::Mesh> instance;
};

class SharedMeshRegistry final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SharedMeshRegistry, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // The base's own initialisation, then the lookup is built.
    Ref<System::Object> OnInitialize() override;
    // The copies go with the registry.
    void OnDestroy();

    // The key's copy; an unregistered key logs an error (the registry as context) and gives null.
    Ref<QuarnEngine::Mesh> GetMesh(Ref<System::String> key);
    // A duplicate key raises ArgumentException.
    void EnsureLookup();

    Ref<System::Collections::Generic::List<SharedMeshEntry>> entries;
    Ref<System::Collections::Generic::Dictionary<System::String, SharedMeshEntry>> lookup;
    bool initialized = false;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeRoutine();
};

class SharedMeshApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SharedMeshApplier, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultKey = "link";

    void Ctor();
    // The registry from the parents when unset; every filter gets the key's copy.
    void Start();

    Ref<System::Collections::Generic::List<QuarnEngine::MeshFilter>> meshFilters;
    Ref<System::String> key;
    Ref<SharedMeshRegistry> registry;
};
} // namespace Brenvik
