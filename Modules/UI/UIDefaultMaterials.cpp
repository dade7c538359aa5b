/*
 * Hands out the two shared canvas materials, each made on its first request. Both getters use one
 * helper that remembers the material by instance ID and looks it up again on each call, so a
 * destroyed material is made anew instead of being returned through a stale pointer.
 */
#include "Modules/UI/UIDefaultMaterials.h"

#include "Modules/UI/UIShaderNames.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cstdint>

namespace UIDefaultMaterialsCpp
{
int32_t s_Default = 0;
int32_t s_ETC1 = 0;

// The material made before while it lives, else a new one over the named shader.
Material* GetOrMake(int32_t& made, const char* shaderName, const char* materialName)
{
    if (Material* material = DynamicObjectCast<Material>(FindLiveObject(made)))
        return material;
    Shader* shader = Shader::FindShaderByName(shaderName);
    if (shader == nullptr)
        shader = Shader::GetDefaultShader();
    Material* material = Material::CreateMaterial(materialName, shader);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(kDefaultCanvasMaterialHideFlags);
    // Stored only once creation has worked, so after a failure the next request tries again.
    made = material->GetInstanceID();
    return material;
}
} // namespace UIDefaultMaterialsCpp

Material* GetDefaultCanvasMaterial()
{
    using namespace UIDefaultMaterialsCpp;
    return GetOrMake(s_Default, UIShaderNames::kDefaultShader, kDefaultCanvasMaterialName);
}

Material* GetETC1SupportedCanvasMaterial()
{
    using namespace UIDefaultMaterialsCpp;
    return GetOrMake(s_ETC1, UIShaderNames::kDefaultETC1Shader, kETC1SupportedCanvasMaterialName);
}
