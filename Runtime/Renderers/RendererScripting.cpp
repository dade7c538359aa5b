#include "Runtime/Renderers/RendererScripting.h"

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace RendererScripting
{
Material* GetMaterial(Renderer& renderer, int32_t index)
{
    // The player has no edit mode, so the copy is always allowed; an empty slot copies the default
    // material.
    Material* current = renderer.GetMaterial(index);
    Material* own = Material::GetInstantiatedMaterial(current, renderer.GetInstanceID(), true);
    if (own != nullptr && own != current)
        renderer.SetMaterial(own, index);
    return own;
}

void SetPropertyBlock(Renderer& renderer, ShaderPropertySheet* block)
{
    renderer.SetPropertyBlock(block);
}
} // namespace RendererScripting
