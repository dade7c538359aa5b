/*
 * Asks the engine on each refresh whether it is playing and sets the visibility accordingly.
 */
#include "Game/EditorControls/ModeControls/PlayModeVisibility.h"

#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
void PlayModeVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(QuarnEngine::Application::get_isPlaying());
}
} // namespace Brenvik
