#pragma once
// QuarnEngine.ParticleSystemRenderer: the script face of the engine's particle system renderer: the
// renderer's members, its trail material and its meshes. A destroyed renderer raises
// NullReferenceException. Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Renderer.h"

namespace QuarnEngine
{
class ParticleSystemRenderer : public Renderer
{
    SCRIPT_CLASS(ParticleSystemRenderer, Renderer)

public:
    // Null clears it.
    void set_trailMaterial(ScriptRuntime::Ref<Material> material);
    // The meshes of its four slots that are set, packed to the front of the array (at most its length);
    // returns how many. A null array raises ArgumentNullException.
    int32_t GetMeshes(ScriptRuntime::Ref<System::Array<Mesh>> meshes);
};
} // namespace QuarnEngine
