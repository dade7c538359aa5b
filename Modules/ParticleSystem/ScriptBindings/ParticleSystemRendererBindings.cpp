// The natives of the script class QuarnEngine.ParticleSystemRenderer: its trail material (a null or
// destroyed material clears it). A null receiver or a destroyed renderer raises NullReferenceException.
// Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"

namespace ParticleSystemRendererBindings
{
void set_trailMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Material* native = material == nullptr ? nullptr : ScriptingObjectWithIntPtrField<Material>(material).GetPtr();
    GetNativeOfScriptObject<ParticleSystemRenderer>(self).SetTrailMaterial(PPtr<Material>(native));
}
} // namespace ParticleSystemRendererBindings
