/*
 * Follows mouse presence frame by frame. OnEnable samples whether the mouse is supported, and that
 * answer holds until the next enable. Update compares presence with mouseShown and calls OnRefresh
 * when they disagree; OnRefresh stores the new state from get_ShouldShow before applying it.
 */
#include "Game/LevelList/InputPanels/MousePresencePanel.h"

#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "ScriptAPI/Core/Input.h"

namespace Brenvik
{
namespace MousePresencePanelCpp
{
// The input layer's mouse switch; off without a mouse or without the layer's settings in the scene.
bool MouseSupported()
{
    using OstrevanAudio::InputSettings;
    return InputSettings::get_PlatformSupported() && InputSettings::DoesInstanceExist() &&
           InputSettings::get_Instance()->get_MouseInputEnabled();
}
} // namespace MousePresencePanelCpp

void MousePresencePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void MousePresencePanel::OnEnable()
{
    UiVisibilityController::OnEnable();
    mouseSupported = MousePresencePanelCpp::MouseSupported();
    if (mouseSupported)
        return;
    // Disabling the component ends the polling in Update, so the panel is hidden here directly
    // rather than through a later refresh.
    set_enabled(false);
    SetVisible(false);
}

void MousePresencePanel::Update()
{
    const bool present = QuarnEngine::Input::get_mousePresent();
    if ((mouseSupported && present != mouseShown) || (!mouseSupported && mouseShown))
        OnRefresh();
}

void MousePresencePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    mouseShown = get_ShouldShow();
    SetVisible(mouseShown);
}

bool MousePresencePanel::get_ShouldShow()
{
    return mouseSupported && QuarnEngine::Input::get_mousePresent();
}
} // namespace Brenvik
