// The natives of the script class QuarnEngine.ParticleSystemRenderer: its trail material (a null or
// destroyed material clears it) and its meshes. A null receiver or a destroyed renderer raises
// NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

namespace ParticleSystemRendererBindings
{
void set_trailMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Material* native = material == nullptr ? nullptr : ScriptingObjectWithIntPtrField<Material>(material).GetPtr();
    GetNativeOfScriptObject<ParticleSystemRenderer>(self).SetTrailMaterial(PPtr<Material>(native));
}

// The live meshes of the four slots, packed to the front of the array (at most its length); empty and
// destroyed slots are skipped. Returns how many were written.
int32_t GetMeshes(ScriptingObjectPtr self, ScriptingArrayPtr meshes)
{
    const ParticleSystemRenderer& renderer = GetNativeOfScriptObject<ParticleSystemRenderer>(self);
    if (meshes == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("meshes"));
    const int32_t length = ScriptingArrayLength(meshes);
    int32_t written = 0;
    for (int slot = 0; slot < ParticleSystemRenderer::kMaxMeshes && written < length; ++slot)
        if (Mesh* mesh = renderer.GetMeshReference(slot).Resolve())
            ScriptingArraySetObject(meshes, written++, GetOrCreateScriptingWrapper(mesh));
    return written;
}
} // namespace ParticleSystemRendererBindings
