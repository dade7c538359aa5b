#pragma once
// QuarnEngine.ParticleSystemRenderer: the script face of the engine's particle system renderer: the
// renderer's members and its trail material. A destroyed renderer raises NullReferenceException. Main
// thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

namespace QuarnEngine
{
class ParticleSystemRenderer : public Renderer
{
    SCRIPT_CLASS(ParticleSystemRenderer, Renderer)

public:
    // Null clears it.
    void set_trailMaterial(ScriptRuntime::Ref<Material> material);
};
} // namespace QuarnEngine
