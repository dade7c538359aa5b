/*
 * Asks the active render pipeline asset's script object for one of its default materials. The kind
 * picks a getter name, the graphics settings give the asset, and the getter found on the asset's
 * script class is invoked and its result turned back into a native material. A step that finds
 * nothing ends in null, or 0 for the instance ID form.
 */
#include "Runtime/Camera/ScriptableRenderLoop/RenderPipelineDefaultMaterials.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodLookup.h"
#include "Runtime/Shaders/Material.h"

namespace RenderPipelineDefaultMaterialsCpp
{
// Indexed by RenderPipelineMaterialKind, so the order must follow that enum: kind 3 gives
// get_defaultTerrainMaterial.
constexpr const char* kGetters[kRenderPipelineMaterialKindCount] = {
    "get_defaultMaterial",       "get_defaultParticleMaterial",   "get_defaultLineMaterial",
    "get_defaultTerrainMaterial", "get_defaultUIMaterial",         "get_defaultUIOverdrawMaterial",
    "get_defaultUIETC1SupportedMaterial", "get_default2DMaterial"};
} // namespace RenderPipelineDefaultMaterialsCpp

const char* GetRenderPipelineMaterialGetter(int32_t kind)
{
    // Kinds arrive as plain integers, so both ends are checked: -1 and 8 give null.
    return kind >= 0 && kind < kRenderPipelineMaterialKindCount ? RenderPipelineDefaultMaterialsCpp::kGetters[kind]
                                                                : nullptr;
}

Material* GetRenderPipelineDefaultMaterial(int32_t kind)
{
    const char* getter = GetRenderPipelineMaterialGetter(kind);
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (getter == nullptr || settings == nullptr || settings->GetCustomRenderPipeline() == 0)
        return nullptr;
    Object* asset = PPtr<Object>(settings->GetCustomRenderPipeline()).Resolve();
    ScriptingObjectPtr script = asset != nullptr ? asset->GetScriptHandle().Resolve() : nullptr;
    if (script == nullptr)
        return nullptr;
    ScriptingMethodPtr method = FindScriptMethod(ScriptingObjectGetClass(script), getter);
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(script, method);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // A getter that throws counts as one that gave no material.
    if (exception != nullptr || result == nullptr)
        return nullptr;
    Object* native = ScriptingObjectWithIntPtrField<Object>(result).GetPtr();
    // The getter is found by name alone, so the type of its result is checked before the cast.
    return native != nullptr && native->Is<Material>() ? static_cast<Material*>(native) : nullptr;
}

int32_t GetRenderPipelineDefaultMaterialID(int32_t kind)
{
    const Material* material = GetRenderPipelineDefaultMaterial(kind);
    return material != nullptr ? material->GetInstanceID() : 0;
}
