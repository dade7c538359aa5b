#pragma once
// An option dropdown over a list of choices of a model: it keeps the player's choice pending in the
// dropdown; apply selects it on the model, revert shows the model's current choice again; its labels are
// the choices' label keys looked up in the text table, rebuilt whenever the table changes. Main thread.
#include "Game/Options/OptionDropdown.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The model's hooks are its subclasses'.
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
} // namespace Brenvik
