#include "Game/Options/OptionDropdown.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
namespace OptionDropdownCpp
{
// Starts the resolution of a model dropdown's own model field and shares it as the dropdown's model.
template <class Model> Ref<System::Object> ResolveOptionModel(ModelDropdown* control, Ref<Model>& model)
{
    Ref<Ostrevan::IAwaitable> wait = Ostrevan::ExtendedBehaviour::ResolveComponent<Model>(control, model);
    control->optionModel = model;
    return Ref<System::Object>(wait);
}
} // namespace OptionDropdownCpp
using OptionDropdownCpp::ResolveOptionModel;

void OptionDropdown::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> OptionDropdown::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> OptionDropdown::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<AudioVolumeApplier>(this, optionsPage),
                                       ResolveComponent<LocalizationService>(this, texts));
    optionsPage->add_MenuRequestB(System::Action<>::Bind<&OptionDropdown::Revert>(this));
    optionsPage->add_MenuRequestA(System::Action<>::Bind<&OptionDropdown::Apply>(this));
}

void OptionDropdown::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    OnShown();
}

void OptionDropdown::OnUninitialize()
{
    Ostrevan::ExtendedBehaviour::OnUninitialize();
    if (!optionsPage)
        return;
    optionsPage->remove_MenuRequestB(System::Action<>::Bind<&OptionDropdown::Revert>(this));
    optionsPage->remove_MenuRequestA(System::Action<>::Bind<&OptionDropdown::Apply>(this));
}

Ref<System::Object> ChoiceListDropdown::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ChoiceListDropdown::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(OptionDropdown::OnInitialize(), ResolveModel());
    dropdown->get_onValueChanged()->AddListener(System::Action<int32_t>::Bind<&ChoiceListDropdown::OnDropdownChanged>(this));
}

void ChoiceListDropdown::OnUninitialize()
{
    OptionDropdown::OnUninitialize();
    if (dropdown)
        dropdown->get_onValueChanged()->RemoveListener(
            System::Action<int32_t>::Bind<&ChoiceListDropdown::OnDropdownChanged>(this));
}

void ChoiceListDropdown::OnDropdownChanged(int32_t)
{
    NotifyChanged();
}

void ChoiceListDropdown::OnRefresh()
{
    OptionDropdown::OnRefresh();
    if (!HasChanged(Ref<System::Object>(texts)))
        return;
    dropdown->ClearOptions();
    const int32_t count = ChoiceCount();
    if (count < 0)
        ScriptRuntime::ThrowNullReference();
    for (int32_t i = 0; i < count; ++i)
        dropdown->get_options()->Add(ScriptRuntime::New<Veldtype::VLD_DropdownOption>(texts->Localize(LabelKey(i))));
    dropdown->set_value(CurrentIndex());
    dropdown->RefreshShownValue();
}

void ChoiceListDropdown::Apply()
{
    if (ChoiceCount() < 0)
        ScriptRuntime::ThrowNullReference();
    Select(dropdown->get_value());
}

void ChoiceListDropdown::Revert()
{
    dropdown->set_value(CurrentIndex());
    dropdown->RefreshShownValue();
}

bool ChoiceListDropdown::IsModified()
{
    return ChoiceCount() >= 0 && dropdown->get_value() != CurrentIndex();
}

Ref<OptionChoice> ModelDropdown::ChoiceAt(int32_t index)
{
    return (*optionModel->choices)[index];
}

int32_t ModelDropdown::ChoiceCount()
{
    return optionModel && optionModel->choices ? optionModel->choices->Count() : -1;
}

Ref<System::String> ModelDropdown::LabelKey(int32_t index)
{
    return ChoiceAt(index)->labelKey;
}

int32_t ModelDropdown::CurrentIndex()
{
    return optionModel->choices->IndexOf(optionModel->get_Current());
}

void ModelDropdown::Select(int32_t index)
{
    optionModel->Select(ChoiceAt(index));
}

Ref<System::Object> FrameRateDropdown::ResolveModel()
{
    return ResolveOptionModel(this, model);
}

Ref<System::Object> ChoiceOptionDropdown::ResolveModel()
{
    return ResolveOptionModel(this, model);
}

Ref<System::Object> ShadowQualityDropdown::ResolveModel()
{
    return ResolveOptionModel(this, model);
}

void ShadowQualityDropdown::Revert()
{
    dropdown->set_value(CurrentIndex());
}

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

Ref<System::Object> OptionsApplyButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<AudioVolumeApplier>(this, optionsPage)));
}

void OptionsApplyButton::OnClick()
{
    optionsPage->RaiseMenuRequestA();
}

Ref<System::Object> OptionsRevertButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<AudioVolumeApplier>(this, optionsPage)));
}

void OptionsRevertButton::OnClick()
{
    optionsPage->RaiseMenuRequestB();
}
} // namespace Brenvik
