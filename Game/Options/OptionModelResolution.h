#pragma once
// The resolution the model dropdowns share: a dropdown's own typed model field is resolved and shared as
// the dropdown's model. Main thread.
#include "Game/Options/ModelDropdown.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Brenvik::OptionModelResolution
{
// Starts the resolution of a model dropdown's own model field and shares it as the dropdown's model.
template <class Model> Ref<System::Object> ResolveOptionModel(ModelDropdown* control, Ref<Model>& model)
{
    Ref<Ostrevan::IAwaitable> wait = Ostrevan::ExtendedBehaviour::ResolveComponent<Model>(control, model);
    control->optionModel = model;
    return Ref<System::Object>(wait);
}
} // namespace Brenvik::OptionModelResolution
