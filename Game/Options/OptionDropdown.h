#pragma once
// The options page's controls. OptionDropdown: the base of every option control: bound to the page's
// apply request (MenuRequestA) and revert request (MenuRequestB) from the end of its initialisation to
// its destruction, OnShown when enabled, and IsModified while it holds a choice not applied. The model
// dropdowns keep the player's choice pending in the dropdown: apply selects it on the model, revert shows
// the model's current choice again; their labels are the choices' label keys looked up in the text table,
// rebuilt whenever the table changes. The apply and revert buttons raise the page's two requests. Main
// thread.
#include "Game/Camera/AntiAliasingSettings.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Settings/AudioVolumeApplier.h"
#include "Game/Settings/OptionModel.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"

#include <cstdint>

namespace Brenvik
{
class OptionDropdown : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(OptionDropdown, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnUninitialize() override;

    virtual void Apply() = 0;
    virtual void OnShown() = 0;
    virtual void Revert() = 0;
    virtual bool IsModified() = 0;
    bool get_HasPendingChoice() { return IsModified(); }

    Ref<AudioVolumeApplier> optionsPage;
    Ref<LocalizationService> texts;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

// A dropdown over a list of choices of a model: the model's hooks are its subclasses'.
class ChoiceListDropdown : public OptionDropdown
{
    SCRIPT_CLASS(ChoiceListDropdown, OptionDropdown)

public:
    Ref<System::Object> OnInitialize() override;
    void OnUninitialize() override;
    void OnRefresh() override;
    void Apply() override;
    void OnShown() override {}
    void Revert() override;
    bool IsModified() override;
    void OnDropdownChanged(int32_t);

    // The model's resolution, waited for after the base's.
    virtual Ref<System::Object> ResolveModel() = 0;
    // -1 when the model has no choice list.
    virtual int32_t ChoiceCount() = 0;
    virtual Ref<System::String> LabelKey(int32_t index) = 0;
    // -1 when the model has no current choice.
    virtual int32_t CurrentIndex() = 0;
    virtual void Select(int32_t index) = 0;

    Ref<Veldtype::VLD_Dropdown> dropdown;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

// Over one of the option models of the session.
class ModelDropdown : public ChoiceListDropdown
{
    SCRIPT_CLASS(ModelDropdown, ChoiceListDropdown)

public:
    int32_t ChoiceCount() override;
    Ref<System::String> LabelKey(int32_t index) override;
    int32_t CurrentIndex() override;
    void Select(int32_t index) override;
    // Throws the index error outside the list.
    SCRIPT_HIDDEN Ref<OptionChoice> ChoiceAt(int32_t index);

    Ref<OptionModel> optionModel;
};

class AntiAliasingDropdown final : public ChoiceListDropdown
{
    SCRIPT_CLASS(AntiAliasingDropdown, ChoiceListDropdown)

public:
    Ref<System::Object> ResolveModel() override;
    int32_t ChoiceCount() override;
    Ref<System::String> LabelKey(int32_t index) override;
    int32_t CurrentIndex() override;
    void Select(int32_t index) override;

    Ref<AntiAliasingSettings> model;
};

class FrameRateDropdown final : public ModelDropdown
{
    SCRIPT_CLASS(FrameRateDropdown, ModelDropdown)

public:
    Ref<System::Object> ResolveModel() override;

    Ref<FrameRateOption> model;
};

class ChoiceOptionDropdown final : public ModelDropdown
{
    SCRIPT_CLASS(ChoiceOptionDropdown, ModelDropdown)

public:
    Ref<System::Object> ResolveModel() override;

    Ref<ChoiceOption> model;
};

// Revert sets the dropdown's value only: the dropdown shows a changed value itself.
class ShadowQualityDropdown final : public ModelDropdown
{
    SCRIPT_CLASS(ShadowQualityDropdown, ModelDropdown)

public:
    Ref<System::Object> ResolveModel() override;
    void Revert() override;

    Ref<ShadowQualityOption> model;
};

class OptionsApplyButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(OptionsApplyButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<AudioVolumeApplier> optionsPage;
};

class OptionsRevertButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(OptionsRevertButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<AudioVolumeApplier> optionsPage;
};
} // namespace Brenvik
