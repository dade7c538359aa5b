/*
 * Gives a renderer its own copy of a slot's material, using the owner ID stored in the material to
 * tell its own copy from a shared one.
 */
#include "Runtime/Graphics/Renderers/RendererScripting.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace RendererScriptingCpp
{
// No built-in materials exist: an empty slot is given an empty material of this name.
constexpr const char* kDefaultMaterialName = "Default-Material";
constexpr const char* kInstanceSuffix = " (Instance)";
} // namespace RendererScriptingCpp
using namespace RendererScriptingCpp;

namespace RendererScripting
{
Material* GetMaterial(Renderer& renderer, int32_t index)
{
    Material* current = renderer.GetMaterial(index);
    if (current != nullptr && current->GetOwnerRendererID() == renderer.GetInstanceID())
        return current;
    Material* copy =
        current != nullptr ? Material::CreateMaterialCopy(*current) : Material::CreateMaterial(kDefaultMaterialName);
    if (copy == nullptr)
        return nullptr;
    // Builds the name in a separate string, so SetName is not handed text that belongs to the
    // material itself.
    core::string name(copy->GetName(), kMemMaterial);
    name += kInstanceSuffix;
    copy->SetName(name.c_str());
    // Owner ID and slot together let the next call return early at the ownership test.
    copy->SetOwnerRendererID(renderer.GetInstanceID());
    renderer.SetMaterial(copy, index);
    return copy;
}
} // namespace RendererScripting
