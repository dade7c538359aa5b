/*
 * Shows or hides menu panels by input device. Four of the five panels start a component lookup
 * alongside the base's own initialization, so that OnRefresh can read the input mode or the
 * button; the mouse panel samples mouse support in OnEnable instead. OnRefresh runs the base
 * refresh first, then hands one condition to SetVisible. Two panels also poll in Update, for a
 * parent's flag and for mouse presence, and call OnRefresh only when their remembered state is out
 * of date.
 */
#include "Game/LevelList/InputPanels.h"

#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Input.h"

namespace Brenvik
{
namespace InputPanelsCpp
{
bool IsMode(const Ref<InputModeController>& tracker, InputDevice mode)
{
    return tracker->get_Mode() == mode;
}

// The input layer's mouse switch; off without a mouse or without the layer's settings in the scene.
bool MouseSupported()
{
    using OstrevanAudio::InputSettings;
    // The existence test has to come before get_Instance, which is reached only when the settings
    // exist in the scene.
    return InputSettings::get_PlatformSupported() && InputSettings::DoesInstanceExist() &&
           InputSettings::get_Instance()->get_MouseInputEnabled();
}
} // namespace InputPanelsCpp

using namespace InputPanelsCpp;

void CommandHintPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> CommandHintPanel::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<ButtonClickHandler>(this, button)));
}

void CommandHintPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(button->respondsToInputCommand);
}

void ControllerPromptPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> ControllerPromptPanel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

// The flag source is looked up only after the yielded set. Until then followParentFlag can be true
// with no source, which OnRefresh treats as hidden; finding no source clears followParentFlag, so
// the input mode alone decides from then on.
Ref<System::Collections::IEnumerator> ControllerPromptPanel::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<InputModeController>(this, inputMode)));
    if (!followParentFlag)
        co_return;
    parentFlagSource = GetComponentInParent<PanelFlagSource>();
    if (!parentFlagSource)
        followParentFlag = false;
}

void ControllerPromptPanel::Update()
{
    if (!followParentFlag || !inputMode || !parentFlagSource || !IsMode(inputMode, InputDevice::Gamepad))
        return;
    const bool flag = parentFlagSource->flag;
    if (flag != lastParentFlag)
    {
        lastParentFlag = flag;
        OnRefresh();
    }
}

void ControllerPromptPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    const bool gamepad = IsMode(inputMode, InputDevice::Gamepad);
    // In the game pad mode with the source's flag off, a following panel is hidden, while one that
    // does not follow is visible.
    SetVisible(followParentFlag ? parentFlagSource && parentFlagSource->flag && gamepad : gamepad);
}

void MousePresencePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void MousePresencePanel::OnEnable()
{
    UiVisibilityController::OnEnable();
    mouseSupported = MouseSupported();
    if (mouseSupported)
        return;
    set_enabled(false);
    SetVisible(false);
}

void MousePresencePanel::Update()
{
    const bool present = QuarnEngine::Input::get_mousePresent();
    // With support on, a newly present mouse gives present true against mouseShown false, so a
    // refresh runs; OnRefresh then stores true and the following frames do nothing.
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

void InputModeMatchPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> InputModeMatchPanel::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<InputModeController>(this, inputMode)));
}

void InputModeMatchPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // The mode is compared as a number: with mode 1, a controller in the game pad mode gives 2 ==
    // 1, so the panel is hidden.
    SetVisible(static_cast<int32_t>(inputMode->get_Mode()) == mode);
}

void NonTouchPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> NonTouchPanel::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<InputModeController>(this, inputMode)));
}

void NonTouchPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(!IsMode(inputMode, InputDevice::Touch));
}
} // namespace Brenvik
