/*
 * Ends the application when the button's click arrives.
 */
#include "Game/LevelList/MenuComponents/QuitButton.h"

#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
void QuitButton::OnClick()
{
    QuarnEngine::Application::Quit();
}
} // namespace Brenvik
