#pragma once
// SharedMeshRegistry: meshes by text key, each handed out as one copy of its configured mesh, made on
// first request and destroyed with the registry, so that one object may change its mesh (a link's
// colours) without touching the shared one. Main thread only.
#include "Game/Bridge/SharedMeshes/SharedMeshEntry.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Mesh.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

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

} // namespace Brenvik
