/*
 * Fetches one mesh in Start and sets it on the whole filter list, so these filters share a single
 * copy.
 */
#include "Game/Bridge/SharedMeshes/SharedMeshApplier.h"

#include "ScriptAPI/Core/Mesh.h"

namespace Brenvik
{
void SharedMeshApplier::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    meshFilters = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::MeshFilter>>();
    key = System::String::FromUtf8(kDefaultKey);
}

void SharedMeshApplier::Start()
{
    if (!registry)
        registry = GetComponentInParent<SharedMeshRegistry>();
    // Asked once before the loop, so an unregistered key logs one error and not one per filter.
    Ref<QuarnEngine::Mesh> mesh = registry->GetMesh(key);
    for (int32_t i = 0; i < meshFilters->Count(); ++i)
        if (Ref<QuarnEngine::MeshFilter> filter = (*meshFilters)[i]; filter)
            filter->set_mesh(mesh);
}
} // namespace Brenvik
