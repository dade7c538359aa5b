/*
 * Restores the current choice by comparing value keys with the stored text; a selection is stored,
 * passed to the subclass hook and then notified, in that order.
 */
#include "Game/Settings/OptionModel.h"

#include "Game/Settings/OptionChoice.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

namespace Brenvik
{
void OptionModel::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    choices = ScriptRuntime::New<System::Collections::Generic::List<OptionChoice>>();
}

Ref<System::Object> OptionModel::OnInitialize()
{
    // The restored choice is set directly, not through Select, so OnSelected does not run here.
    if (choices && settingKey)
    {
        Ref<System::String> stored = QuarnEngine::PlayerPrefs::GetString(settingKey);
        for (int32_t i = 0; i < choices->Count(); ++i)
            if ((*choices)[i] && (*choices)[i]->valueKey && stored && (*choices)[i]->valueKey->View() == stored->View())
            {
                current = (*choices)[i];
                break;
            }
    }
    return Ostrevan::ExtendedBehaviour::OnInitialize();
}

void OptionModel::Select(Ref<OptionChoice> choice)
{
    // Compares identity, so two choices with equal keys count as different.
    if (choice.Get() == current.Get())
        return;
    current = choice;
    // A null choice clears current but leaves the stored key as it was.
    if (settingKey && choice)
        QuarnEngine::PlayerPrefs::SetString(settingKey, choice->valueKey);
    OnSelected(choice);
    NotifyChanged();
}
} // namespace Brenvik
