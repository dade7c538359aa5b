/*
 * Forwards two script-facing renderer members to native bindings, each a constant-initialised
 * InternalCall typed by its generated signature and named by its full managed signature.
 */
#include "ScriptAPI/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace ParticleSystemRendererCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_ParticleSystemRenderer__set_trailMaterial> s_set_trailMaterial(
    "QuarnEngine.ParticleSystemRenderer::set_trailMaterial(QuarnEngine.Material)");
constinit InternalCall<QuarnEngine_ParticleSystemRenderer__GetMeshes> s_GetMeshes(
    "QuarnEngine.ParticleSystemRenderer::GetMeshes(QuarnEngine.Mesh[])");
} // namespace ParticleSystemRendererCpp

using namespace ParticleSystemRendererCpp;

void ParticleSystemRenderer::set_trailMaterial(ScriptRuntime::Ref<Material> material)
{
    s_set_trailMaterial(this, material.Get());
}

int32_t ParticleSystemRenderer::GetMeshes(ScriptRuntime::Ref<System::Array<Mesh>> meshes)
{
    // The typed array is handed over as the raw array pointer the binding's signature takes, with
    // no copy, so the meshes land in the caller's own array.
    return s_GetMeshes(this, reinterpret_cast<ScriptingArrayPtr>(meshes.GetObject()));
}
} // namespace QuarnEngine
