/*
 * Hands the chosen number on unchanged as the target frame rate; a null choice leaves the rate
 * alone.
 */
#include "Game/Settings/FrameRateOption.h"

#include "Game/Settings/OptionChoice.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

namespace Brenvik
{
void FrameRateOption::OnSelected(Ref<OptionChoice> choice)
{
    if (choice)
        QuarnEngine::Application::set_targetFrameRate(choice->number);
}
} // namespace Brenvik
