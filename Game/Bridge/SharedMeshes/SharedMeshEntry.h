#pragma once
// SharedMeshEntry: one key of the shared mesh registry: the configured mesh and the one copy of it that
// the registry hands out. Main thread.
#include "ScriptAPI/Core/Mesh.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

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
} // namespace Brenvik
