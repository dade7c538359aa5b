/*
 * Pushes the number into the material on enabling and again in every late update.
 */
#include "Game/Screens/StateParameters/MaterialFloatSetter.h"

#include "Game/Screens/StateParameters/RequiredReference.h"
#include "ScriptAPI/Core/Material.h"

namespace Brenvik
{
using RequiredReference::Required;

void MaterialFloatSetter::OnEnable()
{
    Apply();
}

void MaterialFloatSetter::LateUpdate()
{
    Apply();
}

void MaterialFloatSetter::Apply()
{
    // The checks run from the inside out, renderer before material, each with its own message.
    Ref<QuarnEngine::Material> material =
        Required(Required(targetRenderer, "The float setter has no renderer.")->get_sharedMaterial(),
                 "The float setter's renderer has no shared material.");
    material->SetFloat(propertyName, value);
}
} // namespace Brenvik
