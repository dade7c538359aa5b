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
} // namespace ParticleSystemRendererCpp

using namespace ParticleSystemRendererCpp;

void ParticleSystemRenderer::set_trailMaterial(ScriptRuntime::Ref<Material> material)
{
    s_set_trailMaterial(this, material.Get());
}
} // namespace QuarnEngine
