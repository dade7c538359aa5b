/*
 * Supplies two hooks that drawing calls: one finds the first pass of a slot's active subshader and
 * applies it to the device, the other turns a saved texture's instance ID into binding facts.
 * Neither is reached through its hook until the install function has registered it.
 */
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace MaterialPassApplicationCpp
{
// On false the facts stay as the caller left them, so they may be read only after a true result.
bool ResolveTexture(int32_t textureInstanceID, ShaderTextureFacts& facts)
{
    const Texture* texture = PPtr<Texture>(textureInstanceID).Resolve();
    if (texture == nullptr)
        return false;
    facts = GetShaderTextureFacts(*texture);
    return true;
}
} // namespace MaterialPassApplicationCpp

bool ApplyRenderNodeMaterialPass(GfxDevice& device, const RenderNode& node, int32_t materialSlot, void* userData)
{
    if (node.materials == nullptr || materialSlot < 0 || materialSlot >= node.materialCount)
        return false;
    const SharedMaterialData* data = node.materials[materialSlot].sharedMaterialData;
    const ShaderLabShader* form = data != nullptr && data->shader != nullptr ? data->shader->GetShaderLabShader() : nullptr;
    // The tests run left to right, so the active subshader and its pass 0 are asked for only once
    // they are known to exist.
    if (form == nullptr || form->GetSubShaderCount() == 0 || form->GetActiveSubShader().GetPassCount() == 0)
        return false;
    ShaderPassContext* context = GetShaderPassContext();
    if (context == nullptr)
        return false;
    return data->ApplyPass(device, *form->GetActiveSubShader().GetPass(0), *context);
}

void InstallMaterialPassApplication(bool install)
{
    // The user data is null because the applier never reads it.
    SetRenderNodePassApplier(install ? &ApplyRenderNodeMaterialPass : nullptr, nullptr);
    SetSavedTextureResolver(install ? &MaterialPassApplicationCpp::ResolveTexture : nullptr);
}
