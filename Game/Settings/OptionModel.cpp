#include "Game/Settings/OptionModel.h"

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
    if (choice.Get() == current.Get())
        return;
    current = choice;
    if (settingKey && choice)
        QuarnEngine::PlayerPrefs::SetString(settingKey, choice->valueKey);
    OnSelected(choice);
    NotifyChanged();
}

void ShadowQualityOption::Ctor()
{
    OptionModel::Ctor();
    levels = ScriptRuntime::New<System::Collections::Generic::List<ShadowQualityLevel>>();
}

void ShadowQualityOption::OnSelected(Ref<OptionChoice> choice)
{
    const int32_t index = choices && choice ? choices->IndexOf(choice) : -1;
    if (!levels || index < 0 || index >= levels->Count() || !(*levels)[index])
        return;
    using QuarnEngine::QualitySettings;
    Ref<ShadowQualityLevel> level = (*levels)[index];
    if (QualitySettings::get_shadows() != level->shadows)
        QualitySettings::set_shadows(level->shadows);
    if (QualitySettings::get_shadowResolution() != level->resolution)
        QualitySettings::set_shadowResolution(level->resolution);
    if (QualitySettings::get_shadowProjection() != level->projection)
        QualitySettings::set_shadowProjection(level->projection);
}

void FrameRateOption::OnSelected(Ref<OptionChoice> choice)
{
    if (choice)
        QuarnEngine::Application::set_targetFrameRate(choice->number);
}
} // namespace Brenvik
