#pragma once
// SharedMeshApplier: puts a key's copy from the shared mesh registry (its own, or the one in its parents)
// on its mesh filters at start. Main thread.
#include "Game/Bridge/SharedMeshes/SharedMeshRegistry.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/MeshFilter.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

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
