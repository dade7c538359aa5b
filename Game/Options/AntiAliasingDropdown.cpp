#include "Game/Options/AntiAliasingDropdown.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Brenvik
{
Ref<System::Object> AntiAliasingDropdown::ResolveModel()
{
    return Ref<System::Object>(ResolveComponent<AntiAliasingSettings>(this, model));
}

int32_t AntiAliasingDropdown::ChoiceCount()
{
    return model && model->presets ? model->presets->Count() : -1;
}

Ref<System::String> AntiAliasingDropdown::LabelKey(int32_t index)
{
    return (*model->presets)[index]->name;
}

int32_t AntiAliasingDropdown::CurrentIndex()
{
    return model->presets->IndexOf(model->get_CurrentPreset());
}

void AntiAliasingDropdown::Select(int32_t index)
{
    // The model announces a preset the settings already name again; the current one is no change.
    Ref<AntiAliasingPreset> preset = (*model->presets)[index];
    if (preset.Get() != model->get_CurrentPreset().Get())
        model->SelectPreset(preset->name);
}
} // namespace Brenvik
