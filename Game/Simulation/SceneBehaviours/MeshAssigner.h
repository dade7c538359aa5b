#pragma once
// Holds a mesh and pushes it into its mesh filter. Main thread.
#include "Game/Simulation/TransformSnapshot.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace QuarnEngine
{
class Mesh;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class MeshAssigner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MeshAssigner, QuarnEngine::MonoBehaviour)

public:
    Ref<QuarnEngine::Mesh> get_mesh() { return mesh; }
    void set_mesh(Ref<QuarnEngine::Mesh> value);
    void Apply();

    Ref<QuarnEngine::Mesh> mesh;
    Ref<QuarnEngine::MeshFilter> meshFilter;
};
} // namespace Brenvik
