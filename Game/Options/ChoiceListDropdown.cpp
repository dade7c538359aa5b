/*
 * Drives a dropdown from a model that is reached through virtual hooks. Initialisation waits for
 * the base and the model before it listens to the dropdown, and from then on a change there is
 * only passed on to this control's own listeners. Select is called from Apply alone.
 */
#include "Game/Options/ChoiceListDropdown.h"

#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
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
    // An unchanged text table ends the refresh here, which leaves a pending choice alone. A
    // rebuild ends by showing CurrentIndex and so drops it.
    if (!HasChanged(Ref<System::Object>(texts)))
        return;
    dropdown->ClearOptions();
    const int32_t count = ChoiceCount();
    // Zero choices are allowed and leave the list empty; only a negative count, meaning no list,
    // throws.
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
    // With the value 2 shown and the current index 0 this is true; without a choice list it is
    // false.
    return ChoiceCount() >= 0 && dropdown->get_value() != CurrentIndex();
}
} // namespace Brenvik
