/*
 * Turns a selected choice into engine settings: its position in choices picks the level at the
 * same position in levels, whose three values go to the engine's quality settings.
 */
#include "Game/Settings/ShadowQualityOption.h"

#include "Game/Settings/OptionChoice.h"
#include "Game/Settings/OptionModel.h"
#include "Game/Settings/ShadowQualityLevel.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

namespace Brenvik
{
void ShadowQualityOption::Ctor()
{
    OptionModel::Ctor();
    levels = ScriptRuntime::New<System::Collections::Generic::List<ShadowQualityLevel>>();
}

void ShadowQualityOption::OnSelected(Ref<OptionChoice> choice)
{
    // A null choice, or one not in the list, gives -1. With three choices and two levels, the
    // third choice has index 2 and stops at the count test.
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
} // namespace Brenvik
